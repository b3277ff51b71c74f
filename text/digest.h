// digest.h: the check of a run of bytes, to tell whether two runs are the same
// where the bytes themselves are not both at hand: a file as written and as read
// back, a file as read at two times.
//
// The run is taken as 32-bit little-endian words; Sum adds the words, and Weighted
// adds Sum after every word, both modulo the prime P = 2^64 - 59 (so a word counts
// once for itself and once for every word after it). As P is a prime larger than
// any word and than any distance in a file, a change that leaves both sums as they
// were can be none of these: a change of up to 32 bits in a row (within a word, or
// across two), an exchange of two bytes, or of two words of 16 or 32 bits that lie
// alike in their 32-bit words, at any distance; a change of the length is caught by
// the length. Any other change is missed with a chance of about one in 2^64.
// Additions only: no table, no multiply. The bytes of a word not yet complete are
// held in Pending; the same bytes give the same digest however they are cut into
// pieces.
#ifndef QORVAL_DIGEST_H
#define QORVAL_DIGEST_H

#include <stdint.h>

struct Digest {
    uint32_t Length;
    uint32_t Pending;
    uint64_t Sum;       // modulo P, below P
    uint64_t Weighted;  // the same
};

void StartDigest(Digest& digest);
void AddToDigest(Digest& digest, const uint8_t* bytes, uint16_t count);
bool SameDigest(const Digest& a, const Digest& b);

#endif
