// digest.cpp: the digest of a run of bytes.
#include "text/digest.h"

const uint32_t HashStart = 2166136261u, HashPrime = 16777619u;

void StartDigest(Digest& digest) {
    digest.Length = 0;
    digest.Hash = HashStart;
    digest.Pending = 0;
}

void AddToDigest(Digest& digest, const uint8_t* bytes, uint16_t count) {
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

bool SameDigest(const Digest& a, const Digest& b) {
    return a.Length == b.Length && a.Hash == b.Hash && a.Pending == b.Pending;
}
