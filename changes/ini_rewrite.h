// ini_rewrite.h: WIN.INI or NETSCAPE.INI saved under its backup name and written
// anew from the backup. The phase that changes the file supplies only what happens
// to its lines.
#ifndef QORVAL_INI_REWRITE_H
#define QORVAL_INI_REWRITE_H

#include "changes/backup.h"
#include "changes/safe_write.h"
#include "platform/platform.h"
#include "text/text_file.h"

// The lines of the backup (`saved`, open at its start) written, changed as the
// phase wants, to the new file (`rewritten`).
typedef void (*IniLineRewrite)(TextFile& saved, SafeFile& rewritten);

// Error number when a file changed during the run: DOS's "sharing violation", for
// another program has (or had) the file.
const uint16_t ErrorChangedDuringRun = DosErrorSharingViolation;

// Saves the file at `path` as `backupName` (whole, or not at all), notes it for the
// line of a Ctrl-Break, and stops there when one came. Both names must live until
// the run ends (program-wide values).
void SaveIniFile(SavedFile& saved, const ShortText& path, const ShortText& backupName);

// Reads what is left of `file` (its lines, then the bytes after its text), so that
// the digest of a file opened for checking is of all of it, as a backup takes it.
void ReadToTheEnd(TextFile& file);

// Ends the run as for a file changed during the run unless the backup `saved` read
// the file as an earlier whole reading of this run (`read`) did: what the run
// decided from that reading holds for the file it rewrites.
void RequireReadAlike(const SavedFile& saved, const Digest& read);

// "Rewriting PATH .. ", the new text made from the backup by `rewriteLines` (the
// bytes after the text follow as they are), and "Done" once it is in place of the
// file; then noted, and a stop at a Ctrl-Break that came. Just before the replace,
// the backup must still be as written and the file as the backup read it: else one
// line names the one that changed, the file stays as it is, and the run ends.
void RewriteIniFile(const SavedFile& saved, IniLineRewrite rewriteLines);

#endif
