// digest.cpp: the digest of a run of bytes.
#include "text/digest.h"

void StartDigest(Digest& digest) {
    digest.Length = digest.Sum = digest.Weighted = digest.Pending = 0;
}

static inline uint32_t WordAt(const uint8_t* bytes) {
    uint32_t word;
    __builtin_memcpy(&word, bytes, 4);  // little-endian, as the pending bytes
    return word;
}

// One word into the sum. The empty asm keeps the compiler from regrouping the
// additions, which on a 386 costs more registers than it has.
#define ADD_WORD(at)       \
    sum += WordAt(at);     \
    asm("" : "+r"(sum))

// Adds `runs` runs of 32 bytes that start where the digest's length is a
// multiple of 32: a function of its own, so that the two sums, the place and the
// count are all its loop holds.
__attribute__((noinline)) static void AddRuns(uint32_t* sums, const uint8_t* bytes, uint16_t runs) {
    uint32_t sum = sums[0], weighted = sums[1];
    for (; runs != 0; runs--, bytes += 32) {
        ADD_WORD(bytes);
        ADD_WORD(bytes + 4);
        ADD_WORD(bytes + 8);
        ADD_WORD(bytes + 12);
        ADD_WORD(bytes + 16);
        ADD_WORD(bytes + 20);
        ADD_WORD(bytes + 24);
        ADD_WORD(bytes + 28);
        weighted += sum;
    }
    sums[0] = sum;
    sums[1] = weighted;
}

// Whole runs where a run starts and 32 bytes are left; else a byte at a time
// into the pending word, which goes into the sum when it is complete.
void AddToDigest(Digest& digest, const uint8_t* bytes, uint16_t count) {
    uint32_t sums[2] = {digest.Sum, digest.Weighted}, pending = digest.Pending;
    uint32_t length = digest.Length;
    while (count != 0) {
        if (length % 32 == 0 && count >= 32) {
            uint16_t runs = (uint16_t)(count / 32);
            AddRuns(sums, bytes, runs);
            bytes += 32u * runs;
            length += 32u * runs;
            count %= 32;
            continue;
        }
        ((uint8_t*)&pending)[length % 4] = *bytes++;  // its place in the little-endian word
        count--;
        if (++length % 4 == 0) {
            sums[0] += pending;
            pending = 0;
            if (length % 32 == 0) sums[1] += sums[0];
        }
    }
    digest.Length = length;
    digest.Sum = sums[0];
    digest.Weighted = sums[1];
    digest.Pending = pending;
}

bool SameDigest(const Digest& a, const Digest& b) {
    return a.Length == b.Length && a.Sum == b.Sum && a.Weighted == b.Weighted &&
           a.Pending == b.Pending;
}

uint32_t DigestCheck(const Digest& digest) {
    return (digest.Weighted << 7 | digest.Weighted >> 25) ^ digest.Sum ^ digest.Pending;
}
