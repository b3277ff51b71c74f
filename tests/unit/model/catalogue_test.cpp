// catalogue_test.cpp: the six catalogue fonts, their lookup by base name, the
// flags a fill clears, and the texts derived from each font's row: its .FOT
// image's names, its display name, the [INTL] entry of its family, and the names
// by which the plan and the Netscape font survey know the family.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/plan.h"
#include "model/catalogue.h"
#include "model/run_state.h"
#include "netscape/font_survey.h"
#include "netscape/intl_rewriter.h"
#include "netscape/version_check.h"
#include "text/text_file.h"
#include "tests/unit/run_support.h"
#include "windows/fot_image.h"

namespace {

const std::string TrueTypeSuffix = " (TrueType)";

// The face name of a row as the user and WIN.INI see it: the display name
// without its " (TrueType)".
std::string FaceOf(int row) {
    std::string display = S(DisplayName((int16_t)row));
    if (display.size() < TrueTypeSuffix.size()) return "";
    return display.substr(0, display.size() - TrueTypeSuffix.size());
}

TEST(Catalogue, FillGivesSixDistinctRowsAndClearsTheFlags) {
    FillCatalogue();
    for (int row = 1; row <= CatalogueRoom; row++) {
        FontCatalogue[row].Found = true;
        FontCatalogue[row].Installed = true;
    }
    FillCatalogue();
    ASSERT_EQ(FontCount, 6);
    std::set<std::string> bases, faces;
    for (int row = 1; row <= 6; row++) {
        SCOPED_TRACE(row);
        std::string base = S(FontCatalogue[row].FileBase);
        std::string display = S(DisplayName((int16_t)row));
        // FileBase.TTF and FileBase.FOT must be upper-case 8.3 DOS names.
        EXPECT_TRUE(base.size() >= 1 && base.size() <= 8) << base;
        EXPECT_EQ(base.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), std::string::npos) << base;
        ASSERT_GT(display.size(), TrueTypeSuffix.size());
        EXPECT_EQ(display.substr(display.size() - TrueTypeSuffix.size()), TrueTypeSuffix);
        bases.insert(base);
        faces.insert(FaceOf(row));
        EXPECT_FALSE(FontCatalogue[row].Found);
        EXPECT_FALSE(FontCatalogue[row].Installed);
    }
    EXPECT_EQ(bases.size(), 6u);
    EXPECT_EQ(faces.size(), 6u);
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

// A text of the .FOT image: `length` bytes at `at`, or up to a zero byte.
std::string ImageText(const FotImage& image, int at, int length = -1) {
    if (length < 0) return std::string((const char*)image.Bytes + at);
    return std::string((const char*)image.Bytes + at, (size_t)length);
}
int ImageWord(const FotImage& image, int at) { return image.Bytes[at] | image.Bytes[at + 1] << 8; }

// Windows finds the font by the .FOT's names, and WIN.INI lists it under the
// display name: the builder's row and the catalogue's row are one font. The
// tables are reached through the NE header's offsets, as a loader reads them.
TEST(Catalogue, EachRowIsTheFontOfItsFotImage) {
    FillCatalogue();
    for (int row = 1; row <= 6; row++) {
        SCOPED_TRACE(row);
        std::string base = S(FontCatalogue[row].FileBase);
        FotImage image;
        BuildFotImage((int16_t)row, image);
        int ne = ImageWord(image, 0x3C);
        int resident = ne + ImageWord(image, ne + 0x26);
        EXPECT_EQ(ImageText(image, resident + 1, image.Bytes[resident]), base) << "module name";
        int imported = ne + ImageWord(image, ne + 0x2A);
        EXPECT_EQ(ImageText(image, imported + 1), base + ".TTF") << "TrueType file name";
        int nonResident = ImageWord(image, ne + 0x2C);
        std::string description = ImageText(image, nonResident + 1, image.Bytes[nonResident] - 4);
        EXPECT_EQ(description, "FONTRES:" + FaceOf(row));
        int face = 0x480 + ImageWord(image, 0x4ED);
        EXPECT_EQ(ImageText(image, face) + TrueTypeSuffix, S(DisplayName((int16_t)row)));
    }
}

// What the program writes and shows of each font and family, byte for byte: the
// display names (WIN.INI's keys), the [INTL] entries, the plan's and the
// survey's names of the families.
TEST(Catalogue, DerivedTextsAsTheyStand) {
    const char* displayNames[] = {"Zozizire (TrueType)", "Dururerur (TrueType)",
                                  "VazoZid Iziduvavi (TrueType)", "DariVav Idovezarorer (TrueType)",
                                  "Div Uvurez ED (TrueType)", "Ruz Izudod Avovevuru (TrueType)"};
    for (int row = 1; row <= 6; row++) EXPECT_EQ(S(DisplayName((int16_t)row)), displayNames[row - 1]);
    EXPECT_EQ(S(Font0Line(1)), "Font0=iso-8859-1,Dururerur Euro,10,Zozizire Euro,10");
    EXPECT_EQ(S(Font0Line(3)), "Font0=iso-8859-1,DariVav Idovezarorer Euro,10,VazoZid Iziduvavi Euro,8");
    EXPECT_EQ(S(Font0Line(5)), "Font0=iso-8859-1,Div Uvurez ED Euro,10,Ruz Izudod Avovevuru Euro,9");
}

class FamilyTest : public RunTest {
protected:
    // The label the font survey gives to a font0= value.
    std::string SurveyLabelOf(const std::string& value) {
        WriteFile("NETSCAPE/NETSCAPE.INI", "[Main]\r\nMozilla=Good-3.0\r\n[INTL]\r\nfont0=" + value + "\r\n");
        TextFile netscapeIni;
        OpenTextForReading(netscapeIni, T("C:\\NETSCAPE\\NETSCAPE.INI"));
        CheckNetscapeVersion(netscapeIni);
        Console.clear();
        SurveyNetscapeFonts(netscapeIni);
        CloseTextFile(netscapeIni);
        const std::string head = "Checking Netscape fonts .. Found  ";
        size_t end = Console.find(" .. ", head.size());
        if (Console.compare(0, head.size(), head) != 0 || end == std::string::npos) return Console;
        return Console.substr(head.size(), end - head.size());
    }
    // How the plan names the pair it chooses when only that pair's fonts are here.
    std::string PlanNameOf(int pair) {
        std::string rows = "------";
        rows[pair - 1] = rows[pair] = 'F';
        SetRows(rows);
        NetscapeChangeDue = true;
        Console.clear();
        PlanInstallation();
        EXPECT_EQ(NetscapeFontPair, pair);
        const std::string head = "Going to install  ", tail = "  on Netscape.\r\n";
        size_t at = Console.rfind(head);
        if (at == std::string::npos || Console.size() < at + head.size() + tail.size()) return Console;
        return Console.substr(at + head.size(), Console.size() - at - head.size() - tail.size());
    }
};

// The plan's name of each family; the survey's label for the [INTL] entry the
// rewrite writes for it (the faces of the second and third families do not hold
// their family's name, so two Euro faces are all the survey sees there), and for
// each family named twice.
TEST_F(FamilyTest, PlanAndSurveyNameEachFamily) {
    struct Case {
        int pair;
        const char* planName;
        const char* entryLabel;
        const char* namedTwice;
        const char* family;
    } cases[] = {
        {1, "Dururerur and Zozizire", "Netext", "Zozizire,Dururerur", "Netext"},
        {3, "ElroNet", "Mixed hebrew fonts", "ElroNet,ElroNet", "ElroNet"},
        {5, "Dud Avoriv", "Mixed hebrew fonts", "Dud Avoriv,Dud Avoriv", "Dud Avoriv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pair);
        EXPECT_EQ(PlanNameOf(c.pair), c.planName);
        std::string entry = S(Font0Line((int16_t)c.pair));
        EXPECT_EQ(SurveyLabelOf(entry.substr(entry.find('=') + 1)), c.entryLabel);
        EXPECT_EQ(SurveyLabelOf(c.namedTwice), c.family);
    }
    EXPECT_EQ(SurveyLabelOf("Zozizire Euro,VazoZid Iziduvavi Euro"), "Mixed hebrew fonts");
    EXPECT_EQ(SurveyLabelOf("Zozizire,ElroNet"), "Bad installed hebrew fonts");
}

}  // namespace
