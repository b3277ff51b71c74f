// digest_test.cpp: the digest of a run of bytes does not depend on how the bytes
// are cut into pieces, and tells different bytes apart: every change of up to 32
// bits, every exchange of two bytes or words, edits of the same length that a sum
// of the words would pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "text/digest.h"

namespace {

Digest DigestInPieces(const std::string& bytes, const std::vector<size_t>& cuts) {
    Digest digest;
    StartDigest(digest);
    size_t at = 0;
    for (size_t cut : cuts) {
        AddToDigest(digest, (const uint8_t*)bytes.data() + at, (uint16_t)(cut - at));
        at = cut;
    }
    AddToDigest(digest, (const uint8_t*)bytes.data() + at, (uint16_t)(bytes.size() - at));
    return digest;
}

TEST(Digest, PiecesDoNotMatterBytesDo) {
    std::string bytes;
    for (int i = 0; i < 37; i++) bytes += (char)(i * 7 + 1);
    Digest whole = DigestInPieces(bytes, {});
    const std::vector<size_t> cuttings[] = {{1}, {2, 3}, {3, 4, 5, 6, 7}, {4, 8}, {5, 17, 30}, {36}, {0, 0, 9}};
    for (const std::vector<size_t>& cuts : cuttings) {
        SCOPED_TRACE(::testing::PrintToString(cuts));
        EXPECT_TRUE(SameDigest(DigestInPieces(bytes, cuts), whole));
    }
    // One byte changed, one byte less, two bytes swapped, a zero byte more.
    for (size_t at : {0, 3, 35, 36}) {
        std::string other = bytes;
        other[at] ^= 0x20;
        EXPECT_FALSE(SameDigest(DigestInPieces(other, {}), whole)) << "changed at " << at;
    }
    EXPECT_FALSE(SameDigest(DigestInPieces(bytes.substr(0, 36), {}), whole));
    std::string swapped = bytes;
    std::swap(swapped[8], swapped[9]);
    EXPECT_FALSE(SameDigest(DigestInPieces(swapped, {}), whole));
    EXPECT_FALSE(SameDigest(DigestInPieces(bytes + '\0', {}), whole));
}

// Past the steps of 32 bytes: pieces cut anywhere agree; a block of words moved
// elsewhere, or a block of zeros in place of one, is told apart.
TEST(Digest, LongRunsAndMovedBlocks) {
    std::string bytes;
    for (int i = 0; i < 2000; i++) bytes += (char)(i * 131 + i / 7);
    Digest whole = DigestInPieces(bytes, {});
    const std::vector<size_t> cuttings[] = {{31}, {32, 64}, {33, 100, 1027}, {1, 2, 3, 1999}, {512, 1024, 1536}};
    for (const std::vector<size_t>& cuts : cuttings) {
        SCOPED_TRACE(::testing::PrintToString(cuts));
        EXPECT_TRUE(SameDigest(DigestInPieces(bytes, cuts), whole));
    }
    std::string moved = bytes.substr(512, 512) + bytes.substr(0, 512) + bytes.substr(1024);
    EXPECT_FALSE(SameDigest(DigestInPieces(moved, {}), whole));
    std::string words = bytes;
    std::swap_ranges(words.begin() + 100, words.begin() + 104, words.begin() + 1600);
    EXPECT_FALSE(SameDigest(DigestInPieces(words, {}), whole));
    std::string zeros = bytes;
    std::fill(zeros.begin() + 1024, zeros.begin() + 1536, '\0');
    EXPECT_FALSE(SameDigest(DigestInPieces(zeros, {}), whole));
}

// A WIN.INI as Windows leaves it, long enough for edits far apart.
std::string WinIniText() {
    std::string text = "[windows]\r\nload=\r\nrun=\r\n\r\n[ports]\r\nLPT1:=\r\n\r\n"
                       "[PrinterPorts]\r\nHP=LPT1:,15,45\r\nEpsonF=LPT2:,15,45\r\n";
    for (int i = 0; text.size() < 6000; i++) text += "Entry" + std::to_string(i) + "=Value,Of,Some,Length\r\n";
    return text;
}

// Edits that keep the length, each applied to the text as it was: the digest tells
// every one from it, whatever the cuts.
TEST(Digest, EditsOfTheSameLengthAreSeen) {
    const std::string text = WinIniText();
    const size_t one = text.find("LPT1:,15"), two = text.find("LPT2:,15");
    ASSERT_EQ(two - one, 20u);
    ASSERT_EQ(one / 32, two / 32);  // one run of 32 bytes, as the old digest summed them
    struct Edit {
        const char* what;
        size_t from, distance, length;  // `length` bytes at the first place from `from`
                                        // exchanged with those `distance` after them,
        char fill;                      // or, with distance 0, set to `fill`
    } edits[] = {
        {"the printer ports swapped", one + 3, 20, 1, 0},
        {"two words of 32 bits exchanged", 1000, 2000, 4, 0},
        {"two words of 16 bits exchanged", 2002, 2000, 2, 0},
        {"two bytes exchanged 31 apart", 4001, 31, 1, 0},
        {"32 bits set to ones across two words", 3002, 0, 4, '\xff'},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        size_t at = edit.from;  // where the exchange changes something
        while (edit.distance && text.compare(at, edit.length, text, at + edit.distance, edit.length) == 0)
            at += edit.length;
        std::string edited = text;
        if (edit.distance)
            std::swap_ranges(edited.begin() + (long)at, edited.begin() + (long)(at + edit.length),
                             edited.begin() + (long)(at + edit.distance));
        else
            std::fill(edited.begin() + (long)at, edited.begin() + (long)(at + edit.length), edit.fill);
        EXPECT_TRUE(edited != text);
        for (const std::vector<size_t>& cuts : {std::vector<size_t>{}, {1}, {33, 2001, 3003}})
            EXPECT_FALSE(SameDigest(DigestInPieces(edited, cuts), DigestInPieces(text, {})));
    }
    // A block moved: 512 bytes taken from 1000 and put back 512 bytes later.
    std::string moved = text.substr(0, 1000) + text.substr(1512, 512) + text.substr(1000, 512) + text.substr(2024);
    EXPECT_FALSE(SameDigest(DigestInPieces(moved, {}), DigestInPieces(text, {})));
    // A word of zeros and one of all ones, which a sum modulo 2^32 - 1 takes for one.
    std::string zeros = text, ones = text;
    std::fill(zeros.begin() + 4000, zeros.begin() + 4004, '\0');
    std::fill(ones.begin() + 4000, ones.begin() + 4004, '\xff');
    EXPECT_FALSE(SameDigest(DigestInPieces(zeros, {}), DigestInPieces(ones, {})));
}

// Every exchange of two bytes in a run, at every pair of places, and every change
// of one bit: none leaves the digest as it was.
TEST(Digest, EveryExchangeAndEveryBitIsSeen) {
    std::string bytes;
    for (int i = 0; i < 96; i++) bytes += (char)(i * 37 + 11);
    Digest whole = DigestInPieces(bytes, {});
    for (size_t a = 0; a < bytes.size(); a++) {
        for (size_t b = a + 1; b < bytes.size(); b++) {
            std::string swapped = bytes;
            std::swap(swapped[a], swapped[b]);
            ASSERT_FALSE(SameDigest(DigestInPieces(swapped, {}), whole)) << a << " " << b;
        }
        for (int bit = 0; bit < 8; bit++) {
            std::string flipped = bytes;
            flipped[a] = (char)(flipped[a] ^ (1 << bit));
            ASSERT_FALSE(SameDigest(DigestInPieces(flipped, {}), whole)) << a << " bit " << bit;
        }
    }
}

}  // namespace
