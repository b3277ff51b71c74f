// backup_copy.h: numbered backup names, the backup itself and the two file copies.
// Every file written here is committed, read back and compared before it counts.
#ifndef QORVAL_BACKUP_COPY_H
#define QORVAL_BACKUP_COPY_H

#include "text/short_text.h"

// The first free backup name of the file at `path`: its base name, ".S" and two
// digits from 00, in the working directory. Empty when 00 to 99 are all taken.
ShortText NextBackupName(const ShortText& path);

// The same, passing over `claimed` as well: the name another backup of this run
// takes first (WIN.INI and a NETSCAPE.INI also named WIN.INI share WIN.Snn).
ShortText NextBackupNameBeside(const ShortText& path, const ShortText& claimed);

// Backup name number `n` (0 to 99) of the file at `path`, e.g. WIN.S07.
ShortText BackupName(const ShortText& path, int16_t n);

// Copies a text file line by line, each line whole and ending in CR LF, up to
// the end of its text. A copy that fails or does not read back as written is
// removed, and the run ends.
void CopyTextFile(const ShortText& source, const ShortText& target);

// Saves the text file `source` as `backupName`: copied under a free temporary
// name beside it and renamed only when whole, so a backup name never holds a
// part of a file.
void SaveBackup(const ShortText& source, const ShortText& backupName);

// Copies any file byte for byte. Nothing is copied when both names are the
// same file. A copy that fails or does not read back as written is removed, and
// the run ends.
void CopyFile(const ShortText& source, const ShortText& target);

#endif
