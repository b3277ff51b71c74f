// ini_rewrite.h: WIN.INI or NETSCAPE.INI saved under its backup name and written
// anew from the backup. The phase that changes the file supplies only what happens
// to its lines.
#ifndef QORVAL_INI_REWRITE_H
#define QORVAL_INI_REWRITE_H

#include "changes/text_writer.h"

// The lines of the backup (`saved`, open at its start) written, changed as the
// phase wants, to the new file (`rewritten`).
typedef TextLinesWrite IniLineRewrite;

// Saves the file at `path` as `backupName` (whole, or not at all), notes it for the
// line of a Ctrl-Break, and stops there when one came. `path` must live until the
// run ends (a program-wide value).
void SaveIniFile(const ShortText& path, const ShortText& backupName);

// "Rewriting PATH .. ", the new text made from the backup by `rewriteLines`, put in
// place of the file by the safe write, "Done"; then noted, and a stop at a
// Ctrl-Break that came.
void RewriteIniFile(const ShortText& path, const ShortText& backupName, IniLineRewrite rewriteLines);

#endif
