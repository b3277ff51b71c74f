// read_back.h: a written file read back and compared with what it should hold.
//
// DOS can accept a write and not store it (a full disk on some FAT drivers gives
// the full count back), so a count check alone cannot tell. A file is read back
// into the check block and compared byte for byte with the bytes it was written
// from where they are at hand: a file written from one fill of the write block,
// which still holds it, or a copy, whose source is read again into the write
// block (or held there whole). A longer file is compared by its digest.
#ifndef QORVAL_READ_BACK_H
#define QORVAL_READ_BACK_H

#include <stdint.h>

#include "text/digest.h"

// What a read-back found: the file holds what it should, other bytes, or could not
// be read (then *error is the DOS error of the call that failed; 4, too many open
// files, when a text file open holds the check block).
enum class ReadBack : uint8_t { Same, Differs, Failed };

// Reads the closed file `name` whole into `digest`: 0, or the DOS error of the
// open or a read.
uint16_t DigestFile(const char* name, Digest& digest);

// The closed file `copy` against its source: the first `held` bytes of the write
// block, which hold it whole (a file written from one fill of it, or a copy of a
// file of at most one block), or, with NotHeldInWriteBlock, the file `source` read
// again into the write block a block at a time.
const uint16_t NotHeldInWriteBlock = 0xFFFF;
ReadBack ReadBackCopy(const char* source, const char* copy, uint16_t held, uint16_t* error);

// The closed file `name` against the digest `expected`; byte for byte against the
// file `like` first when given (one known to hold those bytes, so that no digest
// need be taken), and by the digest only where that finds a difference or cannot be
// made, since `like` may be what changed or is gone.
ReadBack ReadBackLike(const char* name, const char* like, const Digest& expected, uint16_t* error);

// Adds the first `count` bytes of file block `block` to a digest.
void AddBlockToDigest(Digest& digest, uint8_t block, uint16_t count);

#endif
