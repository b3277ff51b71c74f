// catalogue_test.cpp: the six catalogue fonts, their lookup by base name and
// the flags a fill clears.
#include <gtest/gtest.h>

#include <string>

#include "model/catalogue.h"
#include "tests/unit/unit_support.h"

namespace {

TEST(Catalogue, FillSetsTheSixRowsAndClearsTheFlags) {
    FillCatalogue();
    for (int row = 1; row <= CatalogueRoom; row++) {
        FontCatalogue[row].Found = true;
        FontCatalogue[row].Installed = true;
    }
    FillCatalogue();
    const char* rows[][2] = {
        {"NTEXTMON", "Zozizire (TrueType)"},
        {"NTXTPRO", "Dururerur (TrueType)"},
        {"ELRONM", "VazoZid Iziduvavi (TrueType)"},
        {"ELRONP", "DariVav Idovezarorer (TrueType)"},
        {"WEHAD", "Div Uvurez ED (TrueType)"},
        {"WEHM", "Ruz Izudod Avovevuru (TrueType)"},
    };
    ASSERT_EQ(FontCount, 6);
    for (int row = 1; row <= 6; row++) {
        SCOPED_TRACE(row);
        EXPECT_EQ(S(FontCatalogue[row].FileBase), rows[row - 1][0]);
        EXPECT_EQ(S(FontCatalogue[row].DisplayName), rows[row - 1][1]);
        EXPECT_FALSE(FontCatalogue[row].Found);
        EXPECT_FALSE(FontCatalogue[row].Installed);
    }
}

TEST(Catalogue, FindFontByBase) {
    FillCatalogue();
    struct Case {
        std::string name;
        int row;
    } cases[] = {
        {"NTEXTMON", 1}, {"NTXTPRO", 2}, {"ELRONM", 3},    {"ELRONP", 4},
        {"WEHAD", 5},    {"WEHM", 6},    {"ntextmon", 0},  {"Ntextmon", 0},
        {"NTEXTMO", 0},  {"NTEXTMONX", 0}, {"", 0},        {"NTEXTMON ", 0},
        {" NTEXTMON", 0}, {"NTEXTMON.TTF", 0}, {"ELRON", 0}, {"WEH", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.name + "\"");
        ShortText name = T(c.name);
        EXPECT_EQ(FindFontByBase(name), c.row);
        EXPECT_EQ(S(name), c.name);
    }
}

// Every loop over the catalogue stops at FontCount.
TEST(Catalogue, LookupStopsAtFontCount) {
    FillCatalogue();
    FontCount = 2;
    EXPECT_EQ(FindFontByBase(T("NTXTPRO")), 2);
    EXPECT_EQ(FindFontByBase(T("WEHM")), 0);
    FillCatalogue();
    EXPECT_EQ(FindFontByBase(T("WEHM")), 6);
}

}  // namespace
