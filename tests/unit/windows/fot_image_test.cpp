// fot_image_test.cpp: the six .FOT images byte for byte against frozen files,
// the tables inside them, the path slot, and the writer with its pending failures.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "model/catalogue.h"
#include "changes/safe_write.h"
#include "platform/platform.h"
#include "tests/unit/unit_support.h"
#include "text/console.h"
#include "windows/fot_image.h"

namespace {

// The six files as the installer writes them into C:\WINDOWS\WEBFONTS, frozen in
// tests/unit/fot_images/ after a review against the published module layout and
// wrestool's reading of their resources. A change of any byte is a change of what
// Windows reads, to be reviewed the same way before the files are made anew.
std::string BaseOf(int row) {
    FillCatalogue();
    return S(FontCatalogue[row].FileBase);
}

std::string FrozenFile(int row) {
    std::ifstream in(std::string(QORVAL_FOT_IMAGES) + "/" + BaseOf(row) + ".FOT", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(bytes.empty()) << "no frozen file for row " << row;
    return bytes;
}

std::string TtfPath(int row) { return "C:\\WINDOWS\\WEBFONTS\\" + BaseOf(row) + ".TTF"; }

// The file the image stands for, up to its Length.
std::string FileOf(const FotImage& image) {
    return std::string((const char*)image.Bytes, image.Length > 0 ? (size_t)image.Length : 0);
}

// The offsets where `actual` differs from `expected`, with both values, the first few.
std::string Differences(const std::string& actual, const std::string& expected) {
    std::string out;
    if (actual.size() != expected.size())
        out += "length " + std::to_string(actual.size()) + ", expected " + std::to_string(expected.size()) + "\n";
    int shown = 0;
    for (size_t i = 0; i < actual.size() && i < expected.size() && shown < 8; i++) {
        if (actual[i] == expected[i]) continue;
        char line[64];
        std::snprintf(line, sizeof line, "0x%03zX: %02X, expected %02X\n", i, (uint8_t)actual[i],
                      (uint8_t)expected[i]);
        out += line;
        shown++;
    }
    return out;
}

bool InPathSlot(int offset) { return offset >= 0x400 && offset < 0x480; }

uint16_t WordAt(const FotImage& image, int at) { return (uint16_t)(image.Bytes[at] | image.Bytes[at + 1] << 8); }
uint32_t LongAt(const FotImage& image, int at) {
    return (uint32_t)WordAt(image, at) | (uint32_t)WordAt(image, at + 2) << 16;
}
std::string ZeroEnded(const FotImage& image, int at) { return std::string((const char*)image.Bytes + at); }

void Fill(FotImage& image, uint8_t value) { std::memset(image.Bytes, value, sizeof image.Bytes); }

// Whatever the buffer held before, the builder and the path give the frozen file.
TEST(BuildFotImage, EveryRowGivesItsFrozenFile) {
    for (int row = 1; row <= 6; row++) {
        SCOPED_TRACE(BaseOf(row));
        std::string frozen = FrozenFile(row);
        for (uint8_t before : {0x00, 0xAA, 0xFF}) {
            SCOPED_TRACE((int)before);
            FotImage image;
            Fill(image, before);
            image.Length = -1;
            BuildFotImage((int16_t)row, image);
            PutTtfName(image, T(TtfPath(row)));
            EXPECT_EQ(Differences(FileOf(image), frozen), "");
        }
    }
}

// One buffer serves all fonts in turn: nothing of the previous font remains.
TEST(BuildFotImage, ReusedBufferKeepsNothingOfThePreviousFont) {
    const int order[] = {6, 1, 4, 2, 3, 5, 1};
    FotImage image;
    Fill(image, 0x5A);
    for (int row : order) {
        SCOPED_TRACE(row);
        BuildFotImage((int16_t)row, image);
        PutTtfName(image, T(TtfPath(row)));
        EXPECT_EQ(Differences(FileOf(image), FrozenFile(row)), "");
    }
}

// Relations between fields that a reader of the module follows, read from the
// image itself, so that a frozen file made anew is checked by them too.
TEST(BuildFotImage, TablesPointAtEachOther) {
    for (int row = 1; row <= 6; row++) {
        SCOPED_TRACE(row);
        FotImage image;
        Fill(image, 0);
        BuildFotImage((int16_t)row, image);
        ASSERT_EQ(LongAt(image, 0x03C), 0x80u);
        ASSERT_EQ(WordAt(image, 0x080), 'N' | 'E' << 8);
        uint32_t nonResident = LongAt(image, 0x0AC);
        ASSERT_LT(nonResident, 0x200u);
        EXPECT_EQ(WordAt(image, 0x0A0), image.Bytes[nonResident]);
        // The imported names: a length byte counting the zero after the name; the
        // entry table comes right after that zero byte.
        int imported = 0x80 + WordAt(image, 0x0AA);
        std::string ttfName = ZeroEnded(image, imported + 1);
        EXPECT_EQ(image.Bytes[imported], ttfName.size() + 1);
        EXPECT_EQ(0x80 + WordAt(image, 0x084), imported + 1 + (int)ttfName.size() + 1);
        // The font directory: face, full and style names, each zero-ended, from
        // dfFace on; the resource's length covers them in whole 16-byte units, and
        // the file ends 16 zero bytes after the style name's zero byte.
        int face = 0x480 + (int)LongAt(image, 0x4ED);
        int full = face + (int)ZeroEnded(image, face).size() + 1;
        int style = full + (int)ZeroEnded(image, full).size() + 1;
        int end = style + (int)ZeroEnded(image, style).size() + 1;
        EXPECT_EQ(ZeroEnded(image, full), ZeroEnded(image, face));
        EXPECT_GE(WordAt(image, 0x0CC) * 16, end - 0x480);
        EXPECT_LT(WordAt(image, 0x0CC) * 16 - (end - 0x480), 16);
        EXPECT_EQ(image.Length, end + 16);
        // The type-204 resource is the path slot.
        EXPECT_EQ(WordAt(image, 0x0DE) << 4, FotPathSlot);
        EXPECT_EQ(WordAt(image, 0x0E0) << 4, FotPathSlotSize);
    }
}

TEST(BuildFotImage, IndexOutsideTheCatalogueChangesNothing) {
    for (int index : {0, 7, -1, 100}) {
        SCOPED_TRACE(index);
        FotImage image, before;
        for (int i = 0; i < FotImageSize; i++) image.Bytes[i] = (uint8_t)(i * 7);
        before = image;
        image.Length = 1234;
        before = image;
        BuildFotImage((int16_t)index, image);
        EXPECT_EQ(image.Length, 1234);
        EXPECT_EQ(std::memcmp(image.Bytes, before.Bytes, FotImageSize), 0);
    }
}

// The path slot after PutTtfName: the name, then zeros through 0x47F.
std::string Slot(const FotImage& image) { return std::string((const char*)image.Bytes + 0x400, 128); }

std::string Path(size_t n) {
    std::string p = "C:\\WINDOWS\\WEBFONTS\\";
    while (p.size() < n) p += (char)('A' + p.size() % 26);
    return p.substr(0, n);
}

TEST(PutTtfName, FillsTheWholeSlotAndNothingElse) {
    struct Case {
        std::string name;
    } cases[] = {
        {""},
        {"C:\\WINDOWS\\WEBFONTS\\NTEXTMON.TTF"},
        {"c:\\windows\\WEBFONTS\\ntxtpro.ttf"},  // no change of case
        {"C:\\\x80\x8e\x99\\WEHM.TTF"},          // nor of character set
        {Path(1)},
        {Path(126)},
        {Path(127)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.size());
        for (uint8_t before : {0x00, 0xFF}) {
            FotImage image;
            Fill(image, before);
            PutTtfName(image, T(c.name));
            EXPECT_EQ(Slot(image), c.name + std::string(128 - c.name.size(), '\0'));
            for (int i = 0; i < FotImageSize; i++) {
                if (InPathSlot(i)) continue;
                ASSERT_EQ(image.Bytes[i], before) << "offset " << i;
            }
        }
    }
}

TEST(PutTtfName, ShorterNameAfterALongerOneLeavesNoTrace) {
    FotImage image;
    Fill(image, 0x33);
    PutTtfName(image, T(Path(127)));
    PutTtfName(image, T("C:\\WIN\\WEHAD.TTF"));
    EXPECT_EQ(Slot(image), "C:\\WIN\\WEHAD.TTF" + std::string(128 - 16, '\0'));
    PutTtfName(image, T(""));
    EXPECT_EQ(Slot(image), std::string(128, '\0'));
}

// A name longer than the slot's 127 characters never writes past 0x47F.
TEST(PutTtfName, LongerNameStaysInsideTheSlot) {
    for (size_t n : {128, 200, 255}) {
        SCOPED_TRACE(n);
        FotImage image;
        Fill(image, 0xEE);
        PutTtfName(image, T(Path(n)));
        for (int i = 0; i < FotImageSize; i++) {
            if (InPathSlot(i)) continue;
            ASSERT_EQ(image.Bytes[i], 0xEE) << "offset " << i;
        }
    }
}

class WriteFotFileTest : public DriveTest {
protected:
    void SetUp() override {
        DriveTest::SetUp();
        StartSafeWrites();
        MakeDir("WINDOWS/WEBFONTS");
        Fill(Image, 0);
        BuildFotImage(3, Image);
        Length = Image.Length;
        PutTtfName(Image, T("C:\\WINDOWS\\WEBFONTS\\ELRONM.TTF"));
    }
    std::string Head(int n) const { return std::string((const char*)Image.Bytes, (size_t)n); }

    FotImage Image;
    int16_t Length = 0;
};

TEST_F(WriteFotFileTest, WritesTheImageUpToItsLength) {
    struct Case {
        const char* before;  // existing file, or null
        int16_t length;
        int size;  // of the file afterwards
    } cases[] = {
        {nullptr, 1329, 1329},
        {"", 1329, 1329},
        {"longer", 1329, 1329},  // 3000 bytes before: cut to the image
        {"longer", 0, 0},
        {nullptr, 0, 0},
        {"longer", -5, 0},
        {"longer", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.before ? c.before : "new") << " " << c.length);
        std::filesystem::remove(HostPath("WINDOWS/WEBFONTS/ELRONM.FOT"));
        if (c.before) WriteFile("WINDOWS/WEBFONTS/ELRONM.FOT", *c.before ? std::string(3000, 'o') : "");
        Image.Length = c.length;
        WriteFotFile(Image, T("C:\\WINDOWS\\WEBFONTS\\ELRONM.FOT"));
        ASSERT_TRUE(HostExists("WINDOWS/WEBFONTS/ELRONM.FOT"));
        EXPECT_TRUE(ReadFile("WINDOWS/WEBFONTS/ELRONM.FOT") == Head(c.size));
    }
    EXPECT_EQ(Length, 1329);
}

// A failed WriteFotFile ends the run at once, and leaves no .FOT behind nor
// touches one that is there.
TEST_F(WriteFotFileTest, FailuresEndTheRunAtOnce) {
    EXPECT_RUN_ERROR(WriteFotFile(Image, T("C:\\NODIR\\ELRONM.FOT")), 3, "003");
    WriteFile("WINDOWS/WEBFONTS/WEHM.FOT", "locked", true);
    EXPECT_RUN_ERROR(WriteFotFile(Image, T("C:\\WINDOWS\\WEBFONTS\\WEHM.FOT")), 5, "005");
    EXPECT_EQ(ReadFile("WINDOWS/WEBFONTS/WEHM.FOT"), "locked");
    EXPECT_FALSE(HostExists("WINDOWS/WEBFONTS/ELRONM.FOT"));
}

}  // namespace
