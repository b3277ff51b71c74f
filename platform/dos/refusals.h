// refusals.h: the requests MS-DOS refuses before it touches the disk and DOSBox's
// FAT driver does not, refused here with DOS's own error codes (private to
// platform/dos).
#ifndef QORVAL_DOS_REFUSALS_H
#define QORVAL_DOS_REFUSALS_H

#include <stdint.h>

// True when a name holds a wildcard: DOSBox's FAT driver takes one outside a
// directory search (it works on the first match, or makes entries named *.BAK).
bool HasWildcards(const char* name);

// The attributes of an entry (function 4300h), as DOS gives them.
uint16_t QueryAttributes(const char* name, uint8_t* attr);

// True when the directory part of `name` is a file. DOSBox's FAT driver takes such
// a name for that file itself (it reads, writes, renames or deletes
// C:\WINDOWS\WEBFONTS for C:\WINDOWS\WEBFONTS\X.TTF), where MS-DOS answers path
// not found (3). The directory part is looked at, unless it is one of the two
// directories found last or one on the way to them (platform.h: kept until a
// directory is removed).
bool RunsThroughFile(const char* name);
// The program made the directory `name`: it is the directory found latest.
void NoteDirectory(const char* name);
// A directory is being removed: no directory is known any more.
void ForgetDirectories();

// 0, or the error DOS gives for writing or deleting the existing entry `name`: a
// read-only file or a directory is access denied (5), which DOSBox's FAT driver
// does not give.
uint16_t WriteRefusal(const char* name);

#endif
