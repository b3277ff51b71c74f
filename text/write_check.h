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

// The length and FNV-1a hash of a run of bytes, in the order written.
struct WriteDigest {
    uint32_t Length;
    uint32_t Hash;
};

void StartDigest(WriteDigest& digest);
void AddToDigest(WriteDigest& digest, const uint8_t* bytes, uint16_t count);

// Reads the closed file `name` back through `buffer` (`size` bytes of room) and
// compares it with `written`. Returns 0 when they agree, 101 when they differ,
// or the DOS error of the open or a read.
uint16_t CheckWrittenFile(const char* name, const WriteDigest& written, uint8_t* buffer,
                          uint16_t size);

#endif
