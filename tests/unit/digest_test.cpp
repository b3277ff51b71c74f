// digest_test.cpp: the digest of a run of bytes does not depend on how the bytes
// are cut into pieces, and tells different bytes apart.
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

}  // namespace
