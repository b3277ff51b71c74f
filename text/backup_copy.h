// backup_copy.h: numbered backup names and the two file copies.
#ifndef QORVAL_BACKUP_COPY_H
#define QORVAL_BACKUP_COPY_H

#include "text/short_text.h"

// The first free backup name of the file at `path`: its base name, ".S" and two
// digits from 00, in the working directory. Empty when 00 to 99 are all taken.
ShortText NextBackupName(const ShortText& path);

// Backup name number `n` (0 to 99) of the file at `path`, e.g. WIN.S07.
ShortText BackupName(const ShortText& path, int16_t n);

// Copies a text file line by line, each line whole and ending in CR LF, up to
// the end of its text.
void CopyTextFile(const ShortText& source, const ShortText& target);

// Copies any file byte for byte. Nothing is copied when both names are the
// same file.
void CopyFile(const ShortText& source, const ShortText& target);

#endif
