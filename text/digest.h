// digest.h: a digest of a run of bytes, to tell whether two runs are the same:
// a file as written and as read back, a file as read at two times.
#ifndef QORVAL_DIGEST_H
#define QORVAL_DIGEST_H

#include <stdint.h>

// The length and two sums of a run of bytes taken as 32-bit little-endian words,
// each modulo 2^32: Sum adds the words; Weighted adds Sum at every 32nd byte, so
// what a run of 32 bytes holds counts once for itself and once for every run
// after it. A changed word changes Sum; a block moved to another run changes
// Weighted; a missing one the length (words that only change places inside one
// run of 32 bytes are not told apart: no disk moves data in pieces that small).
// Additions only, one a word: no step waits for a multiply. The bytes of a word
// not yet complete are held in Pending. The same bytes give the same digest
// however they are cut into pieces.
struct Digest {
    uint32_t Length;
    uint32_t Sum;
    uint32_t Weighted;
    uint32_t Pending;
};

void StartDigest(Digest& digest);
void AddToDigest(Digest& digest, const uint8_t* bytes, uint16_t count);
bool SameDigest(const Digest& a, const Digest& b);

// The 32-bit check of the bytes a digest has taken (the length apart), as a record
// keeps it beside the length.
uint32_t DigestCheck(const Digest& digest);

#endif
