// font_scan_test.cpp: the scan pattern, the name order and its quicksort, and the
// listing of the .TTF files with the catalogue fonts marked as found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "model/catalogue.h"
#include "platform/host/host_setup.h"
#include "platform/platform.h"
#include "scan/font_scan.h"
#include "tests/unit/unit_support.h"

namespace {

// "מחפש את: " and the no-file sentence with its 42 spaces, as CP862 bytes in
// visual order.
const std::string SearchingFor = "\x20\x3a\x9a\x80\x20\x99\x94\x87\x8e";
const std::string NoFileLine = std::string(42, ' ') +
                               ".\x8d\x89\x80\x9a\x8e \x95\x81\x85\x97 \x93\x80 \x8d\x89\x89\x97 \x80\x8c";

FoundFile Record(const std::string& name) {
    FoundFile f;
    std::memset(&f, 0, sizeof f);
    std::memcpy(f.Name, name.data(), name.size());
    return f;
}

std::string NameOf(const FoundFile& f) { return std::string((const char*)f.Name, strnlen((const char*)f.Name, sizeof f.Name)); }

// Bytes compared as unsigned values; a name that is a prefix of another comes first.
bool ReferenceBefore(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return (uint8_t)x < (uint8_t)y; });
}

class ScanPatternTest : public DriveTest {};

TEST_F(ScanPatternTest, FromTheCurrentDirectory) {
    MakeDir("NEW.FNT");
    MakeDir("A/B");
    MakeDir("DATA");
    ASSERT_TRUE(HostMapDrive('D', HostPath("DATA")));
    struct Case {
        std::string directory, pattern;
    } cases[] = {
        {"C:\\", "C:\\*.ttf"},
        {"C:\\FONTS", "C:\\FONTS\\*.ttf"},
        {"C:\\NEW.FNT", "C:\\NEW.FNT\\*.ttf"},
        {"C:\\A\\B", "C:\\A\\B\\*.ttf"},
        {"D:\\", "D:\\*.ttf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory);
        ASSERT_TRUE(HostSetCurrentDirectory(c.directory));
        BuildScanPattern();
        EXPECT_EQ(S(ScanPattern), c.pattern);
    }
}

TEST(NameBefore, PlainTextOrder) {
    struct Case {
        std::string a, b;
        bool expected;
    } cases[] = {
        {"A.TTF", "B.TTF", true},
        {"B.TTF", "A.TTF", false},
        {"WEHM.TTF", "WEHM.TTF", false},
        {"WEHAD.TTF", "WEHM.TTF", true},
        {"A", "AB", true},  // the shorter comes first
        {"AB", "A", false},
        {"", "A", true},
        {"A", "", false},
        {"A.TTF", "AB.TTF", true},  // "." is 46, before the letters
        {"Z.TTF", "\x80.TTF", true},  // bytes above 127 are not negative
        {"\x80.TTF", "Z.TTF", false},
        {"\x80", "\xff", true},
        {"ELRONM.TTF", "ELRONP.TTF", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.a) + " " + ::testing::PrintToString(c.b));
        EXPECT_EQ(NameBefore(Record(c.a), Record(c.b)), c.expected);
        EXPECT_EQ(ReferenceBefore(c.a, c.b), c.expected);
    }
}

class SortTest : public ::testing::Test {
protected:
    void Load(const std::vector<std::string>& names) {
        Records.clear();
        for (const std::string& name : names) Records.push_back(Record(name));
        FoundFiles = ListingRoom();
        for (size_t i = 0; i < Records.size(); i++) FoundFiles[i] = Records[i];
        FoundFileCount = (int16_t)Records.size();
    }
    std::vector<std::string> Listed() const {
        std::vector<std::string> names;
        for (int i = 0; i < FoundFileCount; i++) names.push_back(NameOf(FoundFiles[i]));
        return names;
    }
    static std::vector<std::string> Sorted(std::vector<std::string> names) {
        std::sort(names.begin(), names.end(), ReferenceBefore);
        return names;
    }
    std::vector<FoundFile> Records;
};

// Distinct 8.3 names, some sharing long prefixes, some with CP862 bytes.
std::vector<std::string> DistinctNames(size_t count, uint32_t seed) {
    std::vector<std::string> names;
    const char letters[] = "AEHMNOPRTWX\x80\x8e";
    while (names.size() < count) {
        seed = seed * 1103515245u + 12345u;
        std::string base = seed % 3 == 0 ? "NTEXT" : "";
        for (uint32_t n = 1 + (seed >> 8) % 5, s = seed >> 12; n > 0; n--, s /= 13)
            base += letters[s % 13];
        std::string name = base.substr(0, 8) + ((seed >> 20) % 2 ? ".TTF" : "");
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

TEST_F(SortTest, OrdersOfEveryKind) {
    std::vector<std::vector<std::string>> inputs = {
        {"WEHM.TTF"},
        {"B.TTF", "A.TTF"},
        {"A.TTF", "B.TTF"},
        {"ARIAL.TTF", "ELRONM.TTF", "NTEXTMON.TTF", "WEHAD.TTF", "WEHM.TTF"},  // sorted
        {"WEHM.TTF", "WEHAD.TTF", "NTXTPRO.TTF", "NTEXTMON.TTF", "ELRONP.TTF", "ELRONM.TTF"},
        {"NTEXTMON.TTF", "A", "NTEXTMO.TTF", "AB", "\x80.TTF", "Z.TTF", "NTEXTMON"},
    };
    for (uint32_t seed : {1u, 2u, 3u, 99u}) inputs.push_back(DistinctNames(37, seed));
    inputs.push_back(DistinctNames(512, 7));
    std::vector<std::string> ordered = Sorted(DistinctNames(512, 8));
    inputs.push_back(ordered);
    inputs.push_back(std::vector<std::string>(ordered.rbegin(), ordered.rend()));
    for (const auto& names : inputs) {
        SCOPED_TRACE(std::to_string(names.size()) + " names from " + ::testing::PrintToString(names[0]));
        Load(names);
        SortFontFiles();
        EXPECT_EQ(Listed(), Sorted(names));
    }
}

TEST_F(SortTest, RangeAndNoFiles) {
    Load({"H", "G", "F", "E", "D", "C", "B", "A"});
    SortRange(2, 5);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"H", "G", "C", "D", "E", "F", "B", "A"}));

    Load({});
    SortFontFiles();
    EXPECT_EQ(FoundFileCount, 0);
}

class ListingTest : public DriveTest {
protected:
    std::string RunListing() {
        FillCatalogue();
        BuildScanPattern();
        ScanFontFiles();
        SortFontFiles();
        std::string console;
        HostCaptureConsole(&console);
        ListFontFiles();
        HostCaptureConsole(nullptr);
        return console;
    }
    static std::string Heading(const std::string& pattern) {
        std::string pad(pattern.size() < 55 ? 55 - pattern.size() : 0, ' ');
        return pad + pattern + SearchingFor + "\r\n\r\n";
    }
    std::vector<bool> FoundRows() const {
        std::vector<bool> rows;
        for (int row = 1; row <= 6; row++) rows.push_back(FontCatalogue[row].Found);
        return rows;
    }
};

TEST_F(ListingTest, FileLinesAndFoundFlags) {
    WriteFile("FONTS/WEHM.TTF", "6");
    WriteFile("FONTS/wehad.ttf", "5");
    WriteFile("FONTS/NTEXTMON.TTF", "1", true);  // read-only is listed
    WriteFile("FONTS/ARIAL.TTF", "a");
    WriteFile("FONTS/AB.TTF", "b");
    WriteFile("FONTS/NTXTPRO.FOT", "not a .TTF");
    WriteFile("FONTS/README.TXT", "");
    MakeDir("FONTS/ELRONM.TTF");  // a directory, not a font
    MakeDir("FONTS/X.TTF");
    EXPECT_EQ(RunListing(), Heading("C:\\FONTS\\*.ttf") +
                                "      AB.TTF ==> \r\n"
                                "   ARIAL.TTF ==> \r\n"
                                "NTEXTMON.TTF ==> Zozizire (TrueType)\r\n"
                                "   WEHAD.TTF ==> Div Uvurez ED (TrueType)\r\n"
                                "    WEHM.TTF ==> Ruz Izudod Avovevuru (TrueType)\r\n");
    EXPECT_EQ(FoundRows(), (std::vector<bool>{true, false, false, false, true, true}));
    for (int row = 1; row <= 6; row++) EXPECT_FALSE(FontCatalogue[row].Installed);
}

TEST_F(ListingTest, CatalogueOrderDoesNotMatterOnlyNames) {
    for (const char* name : {"WEHM.TTF", "WEHAD.TTF", "NTEXTMON.TTF", "ELRONM.TTF"})
        WriteFile(std::string("FONTS/") + name, name);
    EXPECT_EQ(RunListing(), Heading("C:\\FONTS\\*.ttf") +
                                "  ELRONM.TTF ==> VazoZid Iziduvavi (TrueType)\r\n"
                                "NTEXTMON.TTF ==> Zozizire (TrueType)\r\n"
                                "   WEHAD.TTF ==> Div Uvurez ED (TrueType)\r\n"
                                "    WEHM.TTF ==> Ruz Izudod Avovevuru (TrueType)\r\n");
    EXPECT_EQ(FoundRows(), (std::vector<bool>{true, false, true, false, true, true}));
}

TEST_F(ListingTest, EmptyDirectory) {
    WriteFile("FONTS/README.TXT", "");
    EXPECT_EQ(RunListing(), Heading("C:\\FONTS\\*.ttf") + NoFileLine + "\r\n");
    EXPECT_EQ(NoFileLine.size(), 64u);
    EXPECT_EQ(FoundRows(), std::vector<bool>(6, false));
}

// The count is not 0, so there is no no-file line, but every entry is skipped.
TEST_F(ListingTest, OnlyDirectoriesMatch) {
    MakeDir("FONTS/X.TTF");
    MakeDir("FONTS/WEHM.TTF");
    EXPECT_EQ(RunListing(), Heading("C:\\FONTS\\*.ttf"));
    EXPECT_EQ(FoundRows(), std::vector<bool>(6, false));
}

TEST_F(ListingTest, HeadingRightAlignedIn55Columns) {
    const char* directories[] = {
        "C:\\",
        "C:\\NEW.FNT",
        "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\F",         // pattern of 55
        "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FF",        // of 56: no padding
        "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF",  // of 62
    };
    for (const char* directory : directories) {
        SCOPED_TRACE(directory);
        std::string host = std::string(directory + 3);
        std::replace(host.begin(), host.end(), '\\', '/');
        MakeDir(host);
        ASSERT_TRUE(HostSetCurrentDirectory(directory));
        std::string pattern = std::string(directory) + (host.empty() ? "" : "\\") + "*.ttf";
        std::string listing = RunListing();
        EXPECT_EQ(listing, Heading(pattern) + NoFileLine + "\r\n");
        if (pattern.size() <= 55) {
            EXPECT_EQ(listing.find(SearchingFor), 55u);
        }
    }
}

TEST_F(ListingTest, ScanRecordsAndTheLimitOf512) {
    WriteFile("FONTS/NTEXTMON.TTF", std::string(1234, 'x'), true);
    MakeDir("FONTS/X.TTF");
    FillCatalogue();
    BuildScanPattern();
    ScanFontFiles();
    SortFontFiles();
    ASSERT_EQ(FoundFileCount, 2);
    EXPECT_EQ(NameOf(FoundFiles[0]), "NTEXTMON.TTF");
    EXPECT_EQ(FontCatalogue[1].ListedSize, 1234u);  // NTEXTMON's, as the search gave it
    EXPECT_EQ(FoundFiles[0].Row, 1);  // read-only, still a font's file
    EXPECT_EQ(NameOf(FoundFiles[1]), "X.TTF");
    EXPECT_EQ(FoundFiles[1].Row, FoundDirectory);

    for (int i = 0; i < 530; i++) WriteFile("FONTS/F" + std::to_string(i) + ".TTF", "");
    ScanFontFiles();
    EXPECT_EQ(FoundFileCount, 512);
}

}  // namespace
