// digest_test.cpp: the digest of a run of bytes does not depend on how the bytes
// are cut into pieces, and tells different bytes apart.
#include <gtest/gtest.h>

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

}  // namespace
