// digest.h: a digest of a run of bytes, to tell whether two runs are the same:
// a file as written and as read back, a file as read at two times.
#ifndef QORVAL_DIGEST_H
#define QORVAL_DIGEST_H

#include <stdint.h>

// The length and hash of a run of bytes, in their order: FNV-1a over its 32-bit
// little-endian words (a quarter of the steps of a hash by bytes), the bytes of a
// word not yet complete held in Pending. The same bytes give the same digest
// however they are cut into pieces.
struct Digest {
    uint32_t Length;
    uint32_t Hash;
    uint32_t Pending;
};

void StartDigest(Digest& digest);
void AddToDigest(Digest& digest, const uint8_t* bytes, uint16_t count);
bool SameDigest(const Digest& a, const Digest& b);

#endif
