// write_check.cpp: digests of written bytes and the read-back check.
#include "text/write_check.h"

#include "platform/platform.h"
#include "text/run_error.h"

const uint32_t HashStart = 2166136261u, HashPrime = 16777619u;

void StartDigest(WriteDigest& digest) {
    digest.Length = 0;
    digest.Hash = HashStart;
    digest.Pending = 0;
}

void AddToDigest(WriteDigest& digest, const uint8_t* bytes, uint16_t count) {
    uint32_t hash = digest.Hash, pending = digest.Pending;
    uint16_t have = (uint16_t)(digest.Length % 4), i = 0;
    for (; have != 0 && i < count; i++) {  // complete the pending word first
        pending |= (uint32_t)bytes[i] << (8 * have);
        have = (uint16_t)((have + 1) % 4);
        if (have == 0) {
            hash = (hash ^ pending) * HashPrime;
            pending = 0;
        }
    }
    for (; i + 4 <= count; i = (uint16_t)(i + 4)) {
        uint32_t word;
        __builtin_memcpy(&word, bytes + i, 4);  // little-endian, as the pending bytes
        hash = (hash ^ word) * HashPrime;
    }
    for (; i < count; i++, have++) pending |= (uint32_t)bytes[i] << (8 * have);
    digest.Hash = hash;
    digest.Pending = pending;
    digest.Length += count;
}

void AddCopyBufferToDigest(WriteDigest& digest, uint16_t count) {
    const uint16_t pieceSize = 512;
    uint8_t piece[pieceSize];
    for (uint16_t at = 0; at < count; at = (uint16_t)(at + pieceSize)) {
        uint16_t n = (uint16_t)(count - at) < pieceSize ? (uint16_t)(count - at) : pieceSize;
        DosPeekCopyBuffer(at, piece, n);
        AddToDigest(digest, piece, n);
    }
}

uint16_t CheckWrittenFile(const char* name, const WriteDigest& written) {
    uint16_t handle, done;
    uint16_t error = DosOpenForReading(name, &handle);
    if (error) return error;
    uint16_t size = DosCopyBufferSize();
    WriteDigest stored;
    StartDigest(stored);
    do {
        error = DosReadCopyBuffer(handle, size, &done);
        if (error) break;
        AddCopyBufferToDigest(stored, done);
    } while (done == size && stored.Length <= written.Length);
    uint16_t closeError = DosClose(handle);
    if (error) return error;
    if (closeError) return closeError;
    bool same = stored.Length == written.Length && stored.Hash == written.Hash &&
                stored.Pending == written.Pending;
    return same ? 0 : ErrorDiskWrite;
}
