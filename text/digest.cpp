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

// One word into both sums. The empty asm keeps the compiler from regrouping the
// additions, which on a 386 costs more registers than it has and more
// instructions than two additions a word.
#define ADD_WORD(at)                            \
    sum += WordAt(at);                          \
    weighted += sum;                            \
    asm("" : "+r"(sum), "+r"(weighted))

// Adds the words of `steps` runs of 32 bytes: a function of its own, so that the
// two sums, the place and the count are all its loop holds.
__attribute__((noinline)) static void AddRuns(uint32_t* sums, const uint8_t* bytes, uint16_t steps) {
    uint32_t sum = sums[0], weighted = sums[1];
    for (; steps != 0; steps--, bytes += 32) {
        ADD_WORD(bytes);
        ADD_WORD(bytes + 4);
        ADD_WORD(bytes + 8);
        ADD_WORD(bytes + 12);
        ADD_WORD(bytes + 16);
        ADD_WORD(bytes + 20);
        ADD_WORD(bytes + 24);
        ADD_WORD(bytes + 28);
    }
    sums[0] = sum;
    sums[1] = weighted;
}

// Bytes one at a time into the pending word until a word starts here and 32
// bytes are left; then as many runs of 32 as there are; then again one at a time.
void AddToDigest(Digest& digest, const uint8_t* bytes, uint16_t count) {
    uint32_t sums[2] = {digest.Sum, digest.Weighted}, pending = digest.Pending;
    uint8_t have = (uint8_t)(digest.Length % 4);
    digest.Length += count;
    while (count != 0) {
        if (have == 0 && count >= 32) {
            AddRuns(sums, bytes, (uint16_t)(count / 32));
            bytes += count & ~31u;
            count %= 32;
            continue;
        }
        pending |= (uint32_t)*bytes++ << (8 * have);
        count--;
        if (++have == 4) {
            sums[0] += pending;
            sums[1] += sums[0];
            pending = have = 0;
        }
    }
    digest.Sum = sums[0];
    digest.Weighted = sums[1];
    digest.Pending = pending;
}

bool SameDigest(const Digest& a, const Digest& b) {
    return a.Length == b.Length && a.Sum == b.Sum && a.Weighted == b.Weighted &&
           a.Pending == b.Pending;
}
