// backup.h: numbered backup names, and the backup itself.
#ifndef QORVAL_BACKUP_H
#define QORVAL_BACKUP_H

#include "text/short_text.h"

// Backup name number `n` (0 to 99) of the file at `path`: its base name, ".S" and
// two digits, in the working directory, e.g. WIN.S07.
ShortText BackupName(const ShortText& path, int16_t n);

// The first free backup name of the file at `path`, from 00, passing over `taken`
// as well (the name another backup of this run takes first: WIN.INI and a
// NETSCAPE.INI also named WIN.INI share WIN.Snn). Empty when 00 to 99 are all taken.
ShortText NextBackupName(const ShortText& path, const ShortText& taken);

// Saves the text file `source` as `backupName`: copied line by line, each line
// whole and ending in CR LF, up to the end of its text, under a free temporary name
// that takes the backup name only when whole (a backup name never holds a part of
// a file).
void SaveBackup(const ShortText& source, const ShortText& backupName);

#endif
