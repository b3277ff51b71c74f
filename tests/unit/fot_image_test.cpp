// fot_image_test.cpp: the six .FOT images byte for byte against their layout,
// the path slot, and the writer with its pending failures.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/unit/unit_support.h"
#include "text/console.h"
#include "windows/fot_image.h"

namespace {

// The values of one font's .FOT file. The second group is what the layout's
// rules give for the font, written out as numbers so that the image is checked
// against them and not against a formula shared with the builder.
struct FotRow {
    const char* module;
    const char* face;
    const char* style;
    uint16_t points, ascent, internalLeading, externalLeading, pixHeight;
    uint8_t pitchAndFamily;
    uint16_t avgWidth, maxWidth;
    uint32_t reserved;
    // Derived.
    int l, f, s;
    uint16_t entryTable, nonResidentSize, moduleReferences;
    uint32_t nonResidentOffset;
    uint16_t directoryUnits;
    int length;
};

const FotRow Rows[6] = {
    {"NTEXTMON", "Zozizire", "Mono", 1000, 961, 186, 0, 1186, 0x36, 550, 966, 9,
     8, 8, 4, 0x90, 20, 0x82, 0x114, 9, 1309},
    {"NTXTPRO", "Dururerur", "Pro", 1000, 961, 186, 0, 1186, 0x07, 392, 1097, 9,
     7, 9, 3, 0x8E, 21, 0x81, 0x112, 9, 1310},
    {"ELRONM", "VazoZid Iziduvavi", "Normal", 1000, 800, 103, 0, 1103, 0x36, 666, 694, 11,
     6, 17, 6, 0x8C, 29, 0x80, 0x110, 11, 1329},
    {"ELRONP", "DariVav Idovezarorer", "Normal", 1000, 800, 103, 0, 1103, 0x36, 461, 873, 11,
     6, 20, 6, 0x8C, 32, 0x80, 0x110, 11, 1335},
    {"WEHAD", "Div Uvurez ED", "Regular", 2048, 1854, 248, 59, 2296, 0x27, 904, 2142, 11,
     5, 13, 7, 0x8A, 25, 0x7F, 0x10E, 10, 1322},
    {"WEHM", "Ruz Izudod Avovevuru", "Regular", 2048, 1705, 218, 54, 2266, 0x36, 1229, 1664, 11,
     4, 20, 7, 0x88, 32, 0x7E, 0x10C, 11, 1336},
};

// The expected file, field by field at the offsets of the layout. Bytes that no
// field names are zero.
class ExpectedFot {
public:
    explicit ExpectedFot(int length) : bytes_(length, 0) {}
    void Byte(int at, uint8_t v) { bytes_.at(at) = v; }
    void Word(int at, uint16_t v) { Byte(at, v & 0xFF), Byte(at + 1, v >> 8); }
    void Long(int at, uint32_t v) { Word(at, v & 0xFFFF), Word(at + 2, v >> 16); }
    void Bytes(int at, const std::vector<uint8_t>& v) {
        for (size_t i = 0; i < v.size(); i++) Byte(at + (int)i, v[i]);
    }
    void Letters(int at, const std::string& s) {
        for (size_t i = 0; i < s.size(); i++) Byte(at + (int)i, (uint8_t)s[i]);
    }
    void Zeros(int at, int n) {
        for (int i = 0; i < n; i++) Byte(at + i, 0);
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

std::vector<uint8_t> ExpectedImage(const FotRow& r) {
    const int L = r.l, F = r.f, S = r.s;
    ExpectedFot e(r.length);
    // MS-DOS header.
    e.Letters(0x000, "MZ");
    e.Word(0x002, 1);
    e.Word(0x004, 2);
    e.Word(0x006, 0);
    e.Word(0x008, 4);
    e.Word(0x00A, 0x000F);
    e.Word(0x00C, 0xFFFF);
    e.Word(0x00E, 0);
    e.Word(0x010, 0xB8);
    e.Word(0x012, 0);
    e.Word(0x014, 0);
    e.Word(0x016, 0);
    e.Word(0x018, 0x40);
    e.Word(0x01A, 0);
    e.Zeros(0x01C, 32);
    e.Long(0x03C, 0x80);
    // DOS stub.
    e.Bytes(0x040, {0x0E, 0x1F, 0xBA, 0x0E, 0x00, 0xB4, 0x09, 0xCD, 0x21, 0xB8, 0x01, 0x4C, 0xCD, 0x21});
    e.Letters(0x04E, "This is a TrueType font, not a program.");
    e.Bytes(0x075, {0x0D, 0x0D, 0x0A, 0x24});
    e.Byte(0x079, 0);
    e.Letters(0x07A, "Pomur");
    e.Byte(0x07F, 0);
    // NE header.
    e.Letters(0x080, "NE");
    e.Byte(0x082, 5);
    e.Byte(0x083, 16);
    e.Word(0x084, r.entryTable);
    e.Word(0x086, 2);
    e.Long(0x088, 0);
    e.Word(0x08C, 0x8000);
    e.Word(0x08E, 0);
    e.Word(0x090, 0);
    e.Word(0x092, 0);
    e.Long(0x094, 0);
    e.Long(0x098, 0);
    e.Word(0x09C, 0);
    e.Word(0x09E, 0);
    e.Word(0x0A0, r.nonResidentSize);
    e.Word(0x0A2, 0x40);
    e.Word(0x0A4, 0x40);
    e.Word(0x0A6, 0x74);
    e.Word(0x0A8, r.moduleReferences);
    e.Word(0x0AA, r.moduleReferences);
    e.Long(0x0AC, r.nonResidentOffset);
    e.Word(0x0B0, 0);
    e.Word(0x0B2, 4);
    e.Word(0x0B4, 2);
    e.Byte(0x0B6, 2);
    e.Byte(0x0B7, 0);
    e.Word(0x0B8, 0);
    e.Word(0x0BA, 0);
    e.Word(0x0BC, 0);
    e.Word(0x0BE, 0x0300);
    // Resource table.
    e.Word(0x0C0, 4);
    e.Word(0x0C2, 0x8007);
    e.Word(0x0C4, 1);
    e.Long(0x0C6, 0);
    e.Word(0x0CA, 0x48);
    e.Word(0x0CC, r.directoryUnits);
    e.Word(0x0CE, 0x0C50);
    e.Word(0x0D0, 0x2C);
    e.Long(0x0D2, 0);
    e.Word(0x0D6, 0x80CC);
    e.Word(0x0D8, 1);
    e.Long(0x0DA, 0);
    e.Word(0x0DE, 0x40);
    e.Word(0x0E0, 8);
    e.Word(0x0E2, 0x0C50);
    e.Word(0x0E4, 0x8001);
    e.Long(0x0E6, 0);
    e.Word(0x0EA, 0);
    e.Byte(0x0EC, 7);
    e.Letters(0x0ED, "FONTDIR");
    // Name and entry tables.
    e.Byte(0x0F4, (uint8_t)L);
    e.Letters(0x0F5, r.module);
    e.Word(0x0F5 + L, 0);
    e.Byte(0x0F7 + L, 0);
    e.Word(0x0F8 + L, 0);
    e.Byte(0x0FA + L, (uint8_t)(L + 5));
    e.Letters(0x0FB + L, std::string(r.module) + ".TTF");
    e.Byte(0x0FF + 2 * L, 0);
    e.Word(0x100 + 2 * L, 0);
    e.Word(0x102 + 2 * L, 0);
    e.Byte(0x104 + 2 * L, (uint8_t)r.nonResidentSize);
    e.Letters(0x105 + 2 * L, std::string("FONTRES:") + r.face);
    // The end of the DOS program image.
    e.Byte(0x200, 0xC3);
    e.Zeros(0x201, 511);
    // Font directory.
    e.Word(0x480, 1);
    e.Word(0x482, 0);
    e.Word(0x484, 0x0200);
    e.Long(0x486, 149);
    e.Letters(0x48A, "Windows! Windows! Windows!");
    e.Bytes(0x48A + 26, {0x00, 0x10, 0x03, 0x01, 0x01});
    e.Zeros(0x48A + 31, 29);
    e.Word(0x4C6, 0x4003);
    e.Word(0x4C8, r.points);
    e.Word(0x4CA, 72);
    e.Word(0x4CC, 72);
    e.Word(0x4CE, r.ascent);
    e.Word(0x4D0, r.internalLeading);
    e.Word(0x4D2, r.externalLeading);
    e.Byte(0x4D4, 0);
    e.Byte(0x4D5, 0);
    e.Byte(0x4D6, 0);
    e.Word(0x4D7, 400);
    e.Byte(0x4D9, 0);
    e.Word(0x4DA, 0);
    e.Word(0x4DC, r.pixHeight);
    e.Byte(0x4DE, r.pitchAndFamily);
    e.Word(0x4DF, r.avgWidth);
    e.Word(0x4E1, r.maxWidth);
    e.Byte(0x4E3, 30);
    e.Byte(0x4E4, 255);
    e.Byte(0x4E5, 1);
    e.Byte(0x4E6, 2);
    e.Word(0x4E7, 0);
    e.Long(0x4E9, 0);
    e.Long(0x4ED, 118);
    e.Long(0x4F1, r.reserved);
    e.Byte(0x4F5, 0);
    e.Letters(0x4F6, r.face);
    e.Byte(0x4F6 + F, 0);
    e.Letters(0x4F7 + F, r.face);
    e.Byte(0x4F7 + 2 * F, 0);
    e.Letters(0x4F8 + 2 * F, r.style);
    e.Byte(0x4F8 + 2 * F + S, 0);
    e.Zeros(0x4F9 + 2 * F + S, 16);
    return e.bytes();
}

bool InPathSlot(int offset) { return offset >= 0x400 && offset < 0x480; }

// The offsets outside the path slot where the image differs from `expected`,
// with both values, the first few of them.
std::string Differences(const FotImage& image, const std::vector<uint8_t>& expected) {
    std::string out;
    int shown = 0;
    for (int i = 0; i < (int)expected.size() && shown < 8; i++) {
        if (InPathSlot(i) || image.Bytes[i] == expected[i]) continue;
        char line[64];
        std::snprintf(line, sizeof line, "0x%03X: %02X, expected %02X\n", i, image.Bytes[i], expected[i]);
        out += line;
        shown++;
    }
    return out;
}

uint16_t WordAt(const FotImage& image, int at) { return (uint16_t)(image.Bytes[at] | image.Bytes[at + 1] << 8); }
uint32_t LongAt(const FotImage& image, int at) {
    return (uint32_t)WordAt(image, at) | (uint32_t)WordAt(image, at + 2) << 16;
}

void Fill(FotImage& image, uint8_t value) { std::memset(image.Bytes, value, sizeof image.Bytes); }

TEST(BuildFotImage, EveryRowMatchesTheLayout) {
    for (int row = 1; row <= 6; row++) {
        const FotRow& r = Rows[row - 1];
        SCOPED_TRACE(r.module);
        // The derived values belong to the names as the layout says.
        ASSERT_EQ((int)std::strlen(r.module), r.l);
        ASSERT_EQ((int)std::strlen(r.face), r.f);
        ASSERT_EQ((int)std::strlen(r.style), r.s);
        ASSERT_EQ(r.length, 0x509 + 2 * r.f + r.s);
        std::vector<uint8_t> expected = ExpectedImage(r);
        // Whatever the buffer held before, every byte of the file outside the
        // path slot is the layout's.
        for (uint8_t before : {0x00, 0xAA, 0xFF}) {
            SCOPED_TRACE((int)before);
            FotImage image;
            Fill(image, before);
            image.Length = -1;
            BuildFotImage((int16_t)row, image);
            EXPECT_EQ(image.Length, r.length);
            EXPECT_EQ(Differences(image, expected), "");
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
        EXPECT_EQ(image.Length, Rows[row - 1].length);
        EXPECT_EQ(Differences(image, ExpectedImage(Rows[row - 1])), "");
    }
}

// Relations between fields that a reader of the module follows.
TEST(BuildFotImage, TablesPointAtEachOther) {
    for (int row = 1; row <= 6; row++) {
        SCOPED_TRACE(row);
        const FotRow& r = Rows[row - 1];
        FotImage image;
        Fill(image, 0);
        BuildFotImage((int16_t)row, image);
        uint32_t nonResident = LongAt(image, 0x0AC);
        ASSERT_LT(nonResident, 0x200u);
        EXPECT_EQ(WordAt(image, 0x0A0), image.Bytes[nonResident]);
        // The entry table comes right after the zero byte of the TrueType name.
        int ttfName = 0x0FB + r.l;
        EXPECT_EQ(std::string((const char*)image.Bytes + ttfName), std::string(r.module) + ".TTF");
        EXPECT_EQ(0x80 + WordAt(image, 0x084), ttfName + r.l + 5);
        EXPECT_EQ(std::string((const char*)image.Bytes + 0x480 + LongAt(image, 0x4ED)), r.face);
        // The resource table's font directory covers its content through the
        // style name's zero byte, in whole 16-byte units.
        int content = 121 + 2 * r.f + r.s;
        EXPECT_GE(WordAt(image, 0x0CC) * 16, content);
        EXPECT_LT(WordAt(image, 0x0CC) * 16 - content, 16);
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

// A failed WriteFotFile reports nothing and lets the run go on; the next console
// write ends the run with the pending error, in place of its own text.
TEST_F(WriteFotFileTest, FailuresStayPendingUntilTheNextConsoleWrite) {
    EXPECT_EXIT(
        {
            RouteConsoleToStderr();
            WriteFotFile(Image, T("C:\\NODIR\\ELRONM.FOT"));
            exit(9);
        },
        ::testing::ExitedWithCode(9), "^$");
    EXPECT_EXIT(
        {
            RouteConsoleToStderr();
            WriteFotFile(Image, T("C:\\NODIR\\ELRONM.FOT"));
            WriteFotFile(Image, T("C:\\WINDOWS\\WEBFONTS\\ELRONM.FOT"));
            WriteLine("Copying  next");
            exit(9);
        },
        ::testing::ExitedWithCode(3), "^Runtime error 003 at [^\r\n]+\\.\r\n$");
    WriteFile("WINDOWS/WEBFONTS/WEHM.FOT", "locked", true);
    EXPECT_EXIT(
        {
            RouteConsoleToStderr();
            WriteFotFile(Image, T("C:\\WINDOWS\\WEBFONTS\\WEHM.FOT"));
            WriteLine("Rewriting ");
            exit(9);
        },
        ::testing::ExitedWithCode(5), "^Runtime error 005 at [^\r\n]+\\.\r\n$");
    EXPECT_EQ(ReadFile("WINDOWS/WEBFONTS/WEHM.FOT"), "locked");
}

}  // namespace
