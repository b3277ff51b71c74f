// digest.cpp: the two sums of a run of bytes modulo P = 2^64 - 59.
#include "text/digest.h"

// 2^64 is 59 more than P: a sum that passes 2^64 goes on from there plus 59.
const uint64_t Wrap = 59;

static inline uint64_t AddModulo(uint64_t sum, uint64_t value) {
    if (__builtin_add_overflow(sum, value, &sum) && __builtin_add_overflow(sum, Wrap, &sum))
        sum += Wrap;
    return sum;
}

// A sum is kept below 2^64, so it is P or more only as one of 59 values: P is
// taken away, so that equal digests hold equal bytes.
static uint64_t Reduced(uint64_t sum) { return sum >= 0 - Wrap ? sum + Wrap : sum; }

static inline uint32_t WordAt(const uint8_t* bytes) {
    uint32_t word;
    __builtin_memcpy(&word, bytes, 4);  // little-endian, as the pending bytes
    return word;
}

// `value` times `factor` (below 2^16), modulo P: the high word's product moves up
// 32 bits, of which what passes 2^64 comes back as 59 times as much.
static uint64_t TimesModulo(uint64_t value, uint16_t factor) {
    uint64_t high = (value >> 32) * factor, low = (uint32_t)value * (uint64_t)factor;
    uint64_t product = AddModulo(high << 32, low);
    return AddModulo(product, (high >> 32) * Wrap);
}

// The running sum of `words` words (below 2^46) and the sum of the running sums
// (below 2^60), kept as they are, with no step for the modulus: a function of its
// own, built for speed. On the 386 each sum is two 32-bit halves, the carry taken
// into the high half by an add with carry: the empty asm keeps the four halves in
// registers (without it g++ moves 64-bit values through the stack), so a word costs
// four additions.
__attribute__((noinline, optimize("O2"))) static void SumWords(const uint8_t* bytes, uint16_t words,
                                                               uint64_t* running, uint64_t* summed) {
    const uint8_t* end = bytes + 4u * words;
#if defined(__i386__)
    uint32_t runLow = 0, runHigh = 0, sumLow = 0, sumHigh = 0;
    auto add = [&](const uint8_t* at) {
        runHigh += __builtin_add_overflow(runLow, WordAt(at), &runLow);
        sumHigh += runHigh + __builtin_add_overflow(sumLow, runLow, &sumLow);
        asm("" : "+r"(runLow), "+r"(runHigh), "+r"(sumLow), "+r"(sumHigh));
    };
    for (; end - bytes >= 16; bytes += 16) {  // four words a step: the loop's own steps a quarter
        add(bytes);
        add(bytes + 4);
        add(bytes + 8);
        add(bytes + 12);
    }
    for (; bytes != end; bytes += 4) add(bytes);
    *running = (uint64_t)runHigh << 32 | runLow;
    *summed = (uint64_t)sumHigh << 32 | sumLow;
#else
    uint64_t run = 0, sum = 0;
    for (; bytes != end; bytes += 4) {
        run += WordAt(bytes);
        sum += run;
    }
    *running = run;
    *summed = sum;
#endif
}

// Whole words, from where the digest's length is a multiple of 4: Sum gains their
// running sum, Weighted the running sums and `words` times the Sum it started with.
static void AddWords(Digest& digest, const uint8_t* bytes, uint16_t words) {
    uint64_t running, summed;
    SumWords(bytes, words, &running, &summed);
    uint64_t weighted = AddModulo(digest.Weighted, summed);
    digest.Weighted = Reduced(AddModulo(weighted, TimesModulo(digest.Sum, words)));
    digest.Sum = Reduced(AddModulo(digest.Sum, running));
    digest.Length += 4u * words;
}

void StartDigest(Digest& digest) {
    digest.Length = digest.Pending = 0;
    digest.Sum = digest.Weighted = 0;
}

// Whole words where a word starts; else a byte at a time into the pending word,
// which goes into the sums when it is complete.
void AddToDigest(Digest& digest, const uint8_t* bytes, uint16_t count) {
    while (count != 0) {
        if (digest.Length % 4 == 0 && count >= 4) {
            uint16_t words = (uint16_t)(count / 4);
            AddWords(digest, bytes, words);
            bytes += 4u * words;
            count %= 4;
            continue;
        }
        uint8_t at = (uint8_t)(digest.Length % 4);
        ((uint8_t*)&digest.Pending)[at] = *bytes++;  // its place in the little-endian word
        count--;
        digest.Length++;
        if (at == 3) {
            uint32_t word = digest.Pending;
            digest.Pending = 0;
            digest.Length -= 4;
            AddWords(digest, (const uint8_t*)&word, 1);
        }
    }
}

bool SameDigest(const Digest& a, const Digest& b) { return __builtin_memcmp(&a, &b, sizeof a) == 0; }
