// digest.h: a digest of a run of bytes, to tell whether two runs are the same:
// a file as written and as read back, a file as read at two times.
#ifndef QORVAL_DIGEST_H
#define QORVAL_DIGEST_H

#include <stdint.h>

// The length and two sums of a run of bytes taken as 32-bit little-endian words,
// each modulo 2^32: Sum adds the words, Weighted adds Sum after each word, so a
// word counts once for itself and once for every word after it. A changed word
// changes Sum; a word or a block in another place changes Weighted; a missing
// one changes the length. Additions only: no step waits for a multiply. The
// bytes of a word not yet complete are held in Pending. The same bytes give the
// same digest however they are cut into pieces.
struct Digest {
    uint32_t Length;
    uint32_t Sum;
    uint32_t Weighted;
    uint32_t Pending;
};

void StartDigest(Digest& digest);
void AddToDigest(Digest& digest, const uint8_t* bytes, uint16_t count);
bool SameDigest(const Digest& a, const Digest& b);

#endif
