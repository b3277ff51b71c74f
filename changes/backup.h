// backup.h: numbered backup names, and the backup itself.
#ifndef QORVAL_BACKUP_H
#define QORVAL_BACKUP_H

#include "text/digest.h"
#include "text/short_text.h"

// Backup name number `n` (0 to 99) of the file at `path`: its base name, ".S" and
// two digits, in the working directory, e.g. WIN.S07.
ShortText BackupName(const ShortText& path, int16_t n);

// The first backup name of the file at `path`, from 00, that no entry has,
// passing over `taken` as well (the name another backup of this run takes first:
// WIN.INI and a NETSCAPE.INI also named WIN.INI share WIN.Snn). Empty when 00 to
// 99 are all taken.
ShortText NextBackupName(const ShortText& path, const ShortText& taken);

// A text file saved under its backup name, and what the run read and wrote then,
// so that the rewrite can tell whether either file changed since.
struct SavedFile {
    const ShortText* Path;        // the saved file
    const ShortText* BackupName;  // the backup
    Digest PathRead;              // every byte of the file, as the backup read it
    Digest BackupWritten;         // every byte of the backup, as written
};

// Saves the text file `path` as `backupName`: copied line by line, each line
// whole and ending in CR LF, then the bytes after its text (from a Ctrl-Z on) as
// they are, under a free temporary name that takes the backup name only when whole
// (a backup name never holds a part of a file). Both names must live as long as
// `saved` does.
void SaveBackup(SavedFile& saved, const ShortText& path, const ShortText& backupName);

#endif
