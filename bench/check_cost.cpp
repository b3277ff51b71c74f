// check_cost.cpp: CHECKS.EXE, built like QORVAL.EXE (the same compiler, flags and
// start-up), times passes over 30 KB of text of four checks: the program's own
// digest (text/digest.cpp: two sums of the 32-bit words modulo 2^64 - 59), a CRC-32
// a byte at a time through a table of its 256 remainders, a Fletcher-32 (two sums
// of the 16-bit words modulo 65535), and the digest the program had before (the
// words' sum modulo 2^32, added to a second sum every 32 bytes), which a swap inside
// a run of 32 bytes passes. Each is timed by the BIOS tick and the
// count of PIT channel 0 within it (set to run down evenly, as TICKS /S does), and
// printed as "NAME PASSES TICKS", TICKS with its fraction in 65536ths.
// bench/check_costs.py runs it in DOSBox.
#include "platform/dos/dos_calls.h"
#include "platform/platform.h"
#include "text/digest.h"

const uint16_t TextSize = 30720;
static uint8_t Text[TextSize];

// ---- The two others, for the comparison -----------------------------------------

static uint32_t Remainders[256];

static void BuildRemainders() {
    for (uint16_t i = 0; i < 256; i++) {
        uint32_t r = i;
        for (int step = 0; step < 8; step++) r = (r >> 1) ^ (r & 1 ? 0xEDB88320 : 0);
        Remainders[i] = r;
    }
}

static uint32_t Crc32(const uint8_t* bytes, uint16_t count) {
    uint32_t crc = 0xFFFFFFFF;
    for (const uint8_t* end = bytes + count; bytes != end; bytes++)
        crc = Remainders[(uint8_t)crc ^ *bytes] ^ (crc >> 8);
    return ~crc;
}

// Sums kept below 2^32 and reduced every 360 words, as Fletcher-32 is usually made.
static uint32_t Fletcher32(const uint8_t* bytes, uint16_t count) {
    uint32_t a = 0xFFFF, b = 0xFFFF;
    for (uint16_t words = (uint16_t)(count / 2); words > 0;) {
        uint16_t run = words < 360 ? words : 360;
        words = (uint16_t)(words - run);
        for (; run > 0; run--, bytes += 2) {
            a += (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8;
            b += a;
        }
        a = (a & 0xFFFF) + (a >> 16);
        b = (b & 0xFFFF) + (b >> 16);
    }
    return b << 16 | a;
}

// The loop of the digest before, as text/digest.cpp had it (AddRuns): eight words
// into the sum, then the sum into the second, a run of 32 bytes at a time. The
// empty asm keeps the compiler from regrouping the additions.
#define ADD_WORD(at)                      \
    __builtin_memcpy(&word, at, 4);       \
    sum += word;                          \
    asm("" : "+r"(sum))

__attribute__((noinline)) static uint32_t SumsEvery32Bytes(const uint8_t* bytes, uint16_t count) {
    uint32_t sum = 0, weighted = 0, word;
    for (uint16_t runs = (uint16_t)(count / 32); runs != 0; runs--, bytes += 32) {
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
    return sum ^ weighted;
}

// ---- Timing and printing ----------------------------------------------------------

// The BIOS tick count (0040:006C) and the PIT's count within the tick.
static void Now(uint32_t* ticks, uint16_t* count) {
    uint32_t before, after;
    do {
        before = (uint32_t)PeekFar(0x40, 0x6C) | (uint32_t)PeekFar(0x40, 0x6D) << 8 |
                 (uint32_t)PeekFar(0x40, 0x6E) << 16;
        uint8_t low, high;
        asm volatile("xorb %%al, %%al\n\toutb %%al, $0x43\n\tinb $0x40, %%al\n\tmovb %%al, %0\n\t"
                     "inb $0x40, %%al\n\tmovb %%al, %1"
                     : "=q"(low), "=q"(high)
                     :
                     : "ax");
        *count = (uint16_t)(low | high << 8);
        after = (uint32_t)PeekFar(0x40, 0x6C) | (uint32_t)PeekFar(0x40, 0x6D) << 8 |
                (uint32_t)PeekFar(0x40, 0x6E) << 16;
    } while (before != after);
    *ticks = before;
}

static void Put(const char* text) {
    uint16_t n = 0;
    while (text[n]) n++;
    DosWriteConsole(text, n);
}

static void PutNumber(uint32_t value) {
    char digits[11];
    int n = 10;
    digits[n] = 0;
    do {
        digits[--n] = (char)('0' + value % 10);
        value /= 10;
    } while (value > 0);
    Put(digits + n);
}

volatile uint32_t Sink;  // so that no pass is left out

// `passes` passes of `check`, timed: "NAME PASSES TICKS65536THS".
template <typename Check>
static void Time(const char* name, uint16_t passes, Check check) {
    uint32_t t0, t1;
    uint16_t c0, c1;
    Now(&t0, &c0);
    for (uint16_t k = 0; k < passes; k++) Sink = Sink + check();
    Now(&t1, &c1);
    uint32_t elapsed = (t1 - t0) * 65536u + (uint16_t)(c0 - c1);  // the count runs down
    Put(name);
    Put(" ");
    PutNumber(passes);
    Put(" ");
    PutNumber(elapsed);
    Put("\r\n");
}

extern "C" void ProgramMain() {
    // Text of a WIN.INI's bytes: letters, digits, "=", ",", line ends.
    const char* words = "Entry=Value,Of,Some,Length\r\n[Section 12]\r\nDevice3=On\r\n";
    for (uint16_t i = 0, w = 0; i < TextSize; i++, w = words[w + 1] ? (uint16_t)(w + 1) : 0)
        Text[i] = (uint8_t)words[w];
    // Mode 2, the BIOS's rate: the count runs down once a tick.
    asm volatile("movb $0x34, %%al\n\toutb %%al, $0x43\n\txorb %%al, %%al\n\toutb %%al, $0x40\n\t"
                 "outb %%al, $0x40"
                 :
                 :
                 : "ax");
    BuildRemainders();
    const uint16_t passes = 8;
    Time("digest", passes, [] {
        Digest digest;
        StartDigest(digest);
        AddToDigest(digest, Text, TextSize);
        return (uint32_t)digest.Sum;
    });
    Time("crc32", passes, [] { return Crc32(Text, TextSize); });
    Time("fletcher32", passes, [] { return Fletcher32(Text, TextSize); });
    Time("before", passes, [] { return SumsEvery32Bytes(Text, TextSize); });
    DosExit(0);
}
