// read_back.h: a written file read back and compared with what it should hold.
//
// DOS can accept a write and not store it (a full disk on some FAT drivers gives
// the full count back), so a count check alone cannot tell. A file written from
// the program's data is compared by the digest of the bytes handed to DOS; a copy
// of another file is compared with that file, block by block in the copy and
// check buffers. A difference is a full disk: error 101.
#ifndef QORVAL_READ_BACK_H
#define QORVAL_READ_BACK_H

#include <stdint.h>

#include "text/digest.h"

// Reads the closed file `name` back through the copy buffer and compares it with
// `sent`. 0 when they agree, 101 when they differ, or the DOS error of the open or
// a read.
uint16_t ReadBackSent(const char* name, const Digest& sent);

// Reads the closed file `name` whole into `digest`: 0, or the DOS error of the
// open or a read.
uint16_t DigestFile(const char* name, Digest& digest);

// Reads the closed copy `copy` back and compares it with its source `source`: 0,
// 101, or the DOS error. A source of at most one block is still in the copy buffer
// (`held` bytes of it; NotHeldInCopyBuffer when not) and is not read again.
const uint16_t NotHeldInCopyBuffer = 0xFFFF;
uint16_t ReadBackCopy(const char* source, const char* copy, uint16_t held);

#endif
