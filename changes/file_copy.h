// file_copy.h: a file copied byte for byte through the safe write.
#ifndef QORVAL_FILE_COPY_H
#define QORVAL_FILE_COPY_H

#include "text/short_text.h"

// A new run: nothing is known of the names compared before.
void StartFileCopies();

// True when both names are one file (their full paths are the same).
bool IsSameFile(const ShortText& source, const ShortText& target);

// Copies any file byte for byte, read back before it counts; the source must hold
// the `listedSize` bytes its directory listing gave (else the run ends with a disk
// read error, 100, before the copy counts). Nothing is copied when both names are
// the same file.
void CopyFile(const ShortText& source, const ShortText& target, uint32_t listedSize);

#endif
