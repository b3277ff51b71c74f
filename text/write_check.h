// write_check.h: a written file read back and compared with what was written.
//
// DOS can accept a write and not store it (a full disk on some FAT drivers gives
// the full count back), so a count check alone cannot tell. Every file the run
// writes keeps a digest of the bytes it handed to DosWrite; once the file is
// committed and closed it is read back and its digest compared before the run
// relies on it. A difference is a full disk: error 101.
#ifndef QORVAL_WRITE_CHECK_H
#define QORVAL_WRITE_CHECK_H

#include <stdint.h>

// The length and hash of a run of bytes, in the order written: FNV-1a over its
// 32-bit little-endian words (a quarter of the steps of a hash by bytes), the
// bytes of a word not yet complete held in Pending. The same bytes give the same
// digest however they are cut into pieces.
struct WriteDigest {
    uint32_t Length;
    uint32_t Hash;
    uint32_t Pending;
};

void StartDigest(WriteDigest& digest);
void AddToDigest(WriteDigest& digest, const uint8_t* bytes, uint16_t count);

// Adds the first `count` bytes of the platform's copy buffer.
void AddCopyBufferToDigest(WriteDigest& digest, uint16_t count);

// Reads the closed file `name` back through the platform's copy buffer and
// compares it with `written`. Returns 0 when they agree, 101 when they differ,
// or the DOS error of the open or a read.
uint16_t CheckWrittenFile(const char* name, const WriteDigest& written);

#endif
