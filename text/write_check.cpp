// write_check.cpp: digests of written bytes and the read-back check.
#include "text/write_check.h"

#include "platform/platform.h"
#include "text/run_error.h"

const uint32_t HashStart = 2166136261u, HashPrime = 16777619u;

void StartDigest(WriteDigest& digest) {
    digest.Length = 0;
    digest.Hash = HashStart;
}

void AddToDigest(WriteDigest& digest, const uint8_t* bytes, uint16_t count) {
    uint32_t hash = digest.Hash;
    for (uint16_t i = 0; i < count; i++) hash = (hash ^ bytes[i]) * HashPrime;
    digest.Hash = hash;
    digest.Length += count;
}

uint16_t CheckWrittenFile(const char* name, const WriteDigest& written, uint8_t* buffer,
                          uint16_t size) {
    uint16_t handle, done;
    uint16_t error = DosOpenForReading(name, &handle);
    if (error) return error;
    WriteDigest stored;
    StartDigest(stored);
    do {
        error = DosRead(handle, buffer, size, &done);
        if (error) break;
        AddToDigest(stored, buffer, done);
    } while (done > 0 && stored.Length <= written.Length);
    uint16_t closeError = DosClose(handle);
    if (error) return error;
    if (closeError) return closeError;
    bool same = stored.Length == written.Length && stored.Hash == written.Hash;
    return same ? 0 : ErrorDiskWrite;
}
