// font_directory_test.cpp: the [fonts] entry the installer writes for a font in
// WEBFONTS, and which lines are its own (the key and the path as written).
#include <gtest/gtest.h>

#include <string>

#include "model/catalogue.h"
#include "model/font_directory.h"
#include "tests/unit/run_support.h"

namespace {

TEST(FontsEntry, OnlyTheInstallersOwnEntryIsTheRow) {
    FillCatalogue();
    const ShortText directory = T("C:\\WINDOWS\\WEBFONTS");
    EXPECT_EQ(S(FontsEntry(1, directory)), "Zozizire (TrueType)=C:\\WINDOWS\\WEBFONTS\\NTEXTMON.FOT");
    struct Case {
        const char* line;
        int row;
    } cases[] = {
        {"Zozizire (TrueType)=C:\\WINDOWS\\WEBFONTS\\NTEXTMON.FOT", 1},
        {"Ruz Izudod Avovevuru (TrueType)=c:\\windows\\webfonts\\wehm.fot", 6},  // the path in any case
        {"Zozizire (TrueType)=C:\\WINDOWS\\SYSTEM\\NTEXTMON.FOT", 0},    // registered elsewhere
        {"Zozizire (TrueType)=NTEXTMON.FOT", 0},
        {"Zozizire (TrueType)=C:\\WINDOWS\\WEBFONTS\\NTXTPRO.FOT", 0},   // another font's file
        {"ZOZIZIRE (TrueType)=C:\\WINDOWS\\WEBFONTS\\NTEXTMON.FOT", 0},  // not the key written
        {"Zozizire (TrueType) =C:\\WINDOWS\\WEBFONTS\\NTEXTMON.FOT", 0},
        {"Zozizire (TrueType)=C:\\WINDOWS\\WEBFONTS\\NTEXTMON.FOT ", 0},
        {"C:\\WINDOWS\\WEBFONTS\\NTEXTMON.FOT", 0},
        {"Arial (TrueType)=ARIAL.FOT", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(RowOfFontsEntry(T(c.line), directory), c.row) << c.line;
}

}  // namespace
