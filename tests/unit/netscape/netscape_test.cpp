// netscape_test.cpp: NETSCAPE.INI found through WIN.INI, the version label, the
// [INTL] font0= survey and the rewrite of [INTL].
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/installation.h"
#include "model/catalogue.h"
#include "model/run_state.h"
#include "netscape/font_survey.h"
#include "netscape/intl_rewriter.h"
#include "netscape/locator.h"
#include "netscape/version_check.h"
#include "tests/unit/run_support.h"
#include "text/ini_section.h"

namespace {

TEST(CountOccurrences, NonOverlappingWithoutRegardToCase) {
    struct Case {
        std::string line;
        const char* text;
        int count;
    } cases[] = {
        {"", "Euro", 0},
        {"Eur", "Euro", 0},
        {"Euro", "Euro", 1},
        {"EuroEuro", "Euro", 2},
        {"euro EURO eUrO", "Euro", 3},
        {"Europa,Neuro", "Euro", 2},  // parts of words count
        {"aaaa", "aa", 2},
        {"aaa", "aa", 1},  // no overlap
        {"abababa", "aba", 2},
        {"Dururerur Euro,10,Zozizire Euro,10", "Zozizire", 1},
        {"zozizire,ZOZIZIRE", "Zozizire", 2},
        {"Dud Avoriv,DudAvoriv", "Dud Avoriv", 1},
        {std::string(251, 'x') + "Euro", "Euro", 1},  // up to the last character
        {std::string(252, 'x') + "Eur", "Euro", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 40) + " / " + c.text);
        EXPECT_EQ(CountOccurrences(T(c.line), c.text), c.count);
    }
}

TEST(IsSupportedVersion, OnlyTheElevenLabelsExactly) {
    const char* supported[] = {"Good-1.2",  "Good-1.1",  "Good-2.0",     "Good-2.01",
                               "Good-2.02", "Good-3.0",  "Good-3.01",    "Good-3.02",
                               "Good-3.0Gold", "Good-3.01Gold", "Good-3.02Gold"};
    for (const char* label : supported) {
        SCOPED_TRACE(label);
        EXPECT_TRUE(IsSupportedVersion(T(label)));
    }
    const char* refused[] = {"",          "Good-3.03",     "Good-3.0 ",  " Good-3.0", "Good-3",
                             "good-3.0",  "GOOD-3.0",      "Good-3.0gold", "good-3.01gold",
                             "Good-4.0",  "Good-3.02Gold+", "Good-1.0",  "Good-3.0Gol"};
    for (const char* label : refused) {
        SCOPED_TRACE(label);
        EXPECT_FALSE(IsSupportedVersion(T(label)));
    }
}

TEST(EntryValue, AfterTheFirstEqualsThenAfterTheLastSpace) {
    struct Case {
        std::string line, value;
    } cases[] = {
        {"Mozilla=Good-3.0", "Good-3.0"},
        {"ini= C:\\NETSCAPE\\NETSCAPE.INI", "C:\\NETSCAPE\\NETSCAPE.INI"},
        {"ini=   C:\\NETSCAPE\\NETSCAPE.INI", "C:\\NETSCAPE\\NETSCAPE.INI"},
        {"Mozilla=Netscape Good-3.0", "Good-3.0"},
        {"ini=a=b", "a=b"},
        {"Mozilla=Good-3.0 ", ""},
        {"Mozilla=", ""},
        {"my key=value", "value"},  // a space before "=" goes with the key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(S(EntryValue(T(c.line))), c.value);
    }
}

class NetscapeTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        NetscapeIniPath = T("C:\\NETSCAPE\\NETSCAPE.INI");
    }
    void WriteNetscapeIni(const std::string& bytes, bool readOnly = false) {
        WriteFile("NETSCAPE/NETSCAPE.INI", bytes, readOnly);
    }
};

TEST_F(NetscapeTest, LocateThroughWinIni) {
    WriteNetscapeIni("[Main]\r\n");
    WriteFile("FONTS/NETSCAPE.INI", "[Main]\r\n");
    const std::string found = "Found NETSCAPE.INI file name .. ";
    struct Case {
        std::string winIni, console, path;
    } cases[] = {
        {"[netscape]\r\nini=C:\\NETSCAPE\\NETSCAPE.INI\r\n",
         found + "C:\\NETSCAPE\\NETSCAPE.INI .. File was found \r\n", "C:\\NETSCAPE\\NETSCAPE.INI"},
        // Header and key in any case, comments and blank lines passed over, the
        // spaces after "=" dropped, the path stored in full and in capitals.
        {"[windows]\r\nload=\r\n[Netscape]\r\n\r\n;ini=C:\\X.INI\r\n   INI= c:\\netscape\\netscape.ini\r\n",
         found + "c:\\netscape\\netscape.ini .. File was found \r\n", "C:\\NETSCAPE\\NETSCAPE.INI"},
        {"[netscape]\r\n\t\tini=C:\\NETSCAPE\\NETSCAPE.INI\r\n",
         found + "C:\\NETSCAPE\\NETSCAPE.INI .. File was found \r\n", "C:\\NETSCAPE\\NETSCAPE.INI"},
        {"[netscape]\r\n\t\t\tini=C:\\NETSCAPE\\NETSCAPE.INI\r\n", "", ""},
        {"[netscape]\r\n; moved to [new]\r\nini=C:\\NETSCAPE\\NETSCAPE.INI\r\n", "", ""},
        {"[netscape]\r\nini=NETSCAPE.INI\r\n", found + "NETSCAPE.INI .. File was found \r\n",
         "C:\\FONTS\\NETSCAPE.INI"},
        {"[netscape]\r\nini=C:\\NETSCAPE\\NONE.INI\r\n", found + "C:\\NETSCAPE\\NONE.INI .. File does not exist\r\n",
         ""},
        {"[netscape]\r\nini=C:\\NETSCAPE\\NETSCAPE.INI \r\n", found + " .. File does not exist\r\n", ""},
        {"[windows]\r\nini=C:\\NETSCAPE\\NETSCAPE.INI\r\n", "", ""},
        {"[windows]\r\n[netscape]\r\nbrowser=x\r\n", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.winIni));
        WriteFile("WINDOWS/WIN.INI", c.winIni);
        WinIniPath = T("C:\\WINDOWS\\WIN.INI");
        NetscapeIniPath.Length = 0;
        TextFile winIni;
        OpenTextForReading(winIni, WinIniPath);
        Console.clear();
        LocateNetscapeIni(winIni);
        CloseTextFile(winIni);
        EXPECT_EQ(Console, "Looking for Netscape entry in C:\\WINDOWS\\WIN.INI ..\r\n" + c.console);
        EXPECT_EQ(S(NetscapeIniPath), c.path);
    }
}

TEST_F(NetscapeTest, VersionFromMainMozilla) {
    const std::string bad = " .. BAD  cannot handle\r\n", good = " .. Very Good\r\n";
    struct Case {
        std::string ini, console, version;
        bool supported;
    } cases[] = {
        {"[Main]\r\nMozilla=Good-3.01Gold\r\n", "it is  Good-3.01Gold" + good, "Good-3.01Gold", true},
        {"[main]\r\n  MOZILLA=good-3.01gold\r\n", "it is  good-3.01gold" + bad, "good-3.01gold", false},
        {"[Main]\r\nMozilla=Netscape Good-3.0\r\n", "it is  Good-3.0" + good, "Good-3.0", true},
        {"[Main]\r\nMozilla=Good-4.0\r\n", "it is  Good-4.0" + bad, "Good-4.0", false},
        {"[Main]\r\nxMozilla=Good-3.0\r\n", "it is  Good-3.0" + good, "Good-3.0", true},
        {"[Main]\r\nxxMozilla=Good-3.0\r\n", "", "", false},
        {"[Main]\r\nMozilla=\r\n", "it is  " + bad, "", false},
        {"[Main]\r\nMozilla=Good-3.0 \r\n", "it is  " + bad, "", false},
        {"[Main]\r\n; Mozilla=Good-3.0\r\n\r\nMozilla=Good-2.0\r\n", "it is  Good-2.0" + good, "Good-2.0", true},
        {"[Main]\r\nother=1\r\n[Other]\r\nMozilla=Good-3.0\r\n", "", "", false},
        {"[INTL]\r\nMozilla=Good-3.0\r\n", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.ini));
        WriteNetscapeIni(c.ini);
        NetscapeVersion = T("old");
        NetscapeVersionSupported = false;
        Console.clear();
        TextFile netscapeIni;
        OpenTextForReading(netscapeIni, NetscapeIniPath);
        CheckNetscapeVersion(netscapeIni);
        CloseTextFile(netscapeIni);
        EXPECT_EQ(Console, "Checking your Netscape Version .. " + c.console);
        EXPECT_EQ(S(NetscapeVersion), c.version);
        EXPECT_EQ(NetscapeVersionSupported, c.supported);
    }
}

const char* const Font0Lines[] = {
    nullptr,
    "Font0=iso-8859-1,Dururerur Euro,10,Zozizire Euro,10",
    nullptr,
    "Font0=iso-8859-1,DariVav Idovezarorer Euro,10,VazoZid Iziduvavi Euro,8",
    nullptr,
    "Font0=iso-8859-1,Div Uvurez ED Euro,10,Ruz Izudod Avovevuru Euro,9",
};
// The Japanese face in its Shift-JIS bytes, twice.
const std::string JapaneseFace = "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9";
const std::string Font1Line = "Font1=x-sjis," + JapaneseFace + ",10," + JapaneseFace + ",10";

class SurveyTest : public NetscapeTest {
protected:
    // The version check and the survey, as the driver runs them; gives the
    // survey's console text.
    std::string Survey(const std::string& ini) {
        WriteNetscapeIni(ini);
        NetscapeChangeDue = NetscapeVersionSupported = false;
        TextFile netscapeIni;
        OpenTextForReading(netscapeIni, NetscapeIniPath);
        CheckNetscapeVersion(netscapeIni);
        EXPECT_TRUE(NetscapeVersionSupported);
        Console.clear();
        SurveyNetscapeFonts(netscapeIni);
        CloseTextFile(netscapeIni);
        return Console;
    }
};

TEST_F(SurveyTest, VerdictOnIntlFont0) {
    const std::string M = "[Main]\r\nMozilla=Good-3.0\r\n";
    const std::string none = "No fonts whatsoever are installed .. needs hebrew font\r\n";
    const std::string fresh = "Hmm, fresh Netscape\r\n";
    struct Case {
        std::string ini, verdict;
        bool due;
    } cases[] = {
        {M + "[INTL]\r\nFont0=iso-8859-1,Dururerur Euro,10,Zozizire Euro,10\r\n", "Found  Netext .. installed OK\r\n",
         false},
        {M + "[INTL]\r\nfont0=iso-8859-1,Dururerur,10,Zozizire,10\r\n", "Found  Netext .. Euro is not used\r\n", true},
        {M + "[INTL]\r\nfont0=ElroNet Euro,elronet euro\r\n", "Found  ElroNet .. installed OK\r\n", false},
        {M + "[INTL]\r\nfont0=Dud Avoriv,DUD AVORIV\r\n", "Found  Dud Avoriv .. Euro is not used\r\n", true},
        {M + "[INTL]\r\nfont0=ElroNet,ElroNet,Zozizire,zozizire\r\n", "Found  Netext .. Euro is not used\r\n", true},
        {M + "[INTL]\r\nfont0=Zozizire Euro,ElroNet Euro\r\n", "Found  Mixed hebrew fonts .. installed OK\r\n", false},
        {M + "[INTL]\r\nfont0=Zozizire,ElroNet\r\n", "Found  Bad installed hebrew fonts .. Euro is not used\r\n",
         true},
        {M + "[INTL]\r\nfont0=iso-8859-1,Times,12,Courier,10\r\n", "Found  No hebrew fonts .. Euro is not used\r\n",
         true},
        {M + "[INTL]\r\nfont0=Europa,Neuro\r\n", "Found  Mixed hebrew fonts .. installed OK\r\n", false},
        // The first [INTL] counts, before [Main] too, as it does for the browser.
        {M, none, true},
        {"[INTL]\r\nfont0=Zozizire Euro,Dururerur Euro\r\n" + M, "Found  Netext .. installed OK\r\n", false},
        {"[INTL]\r\nfont1=x\r\n" + M + "[INTL]\r\nfont0=Zozizire Euro,Dururerur Euro\r\n", fresh, true},
        {M + "[INTL]", none, true},
        // The section ends, at a "[" or at the end of the file, without font0=.
        {M + "[INTL]\r\nfoo=1\r\n[Other]\r\nfont0=Zozizire Euro,Dururerur Euro\r\n", fresh, true},
        {M + "[INTL]\r\nx=[y]\r\nfont0=Zozizire Euro,Dururerur Euro\r\n", fresh, true},
        {M + "[INTL]\r\nfoo=1\r\n\r\n", fresh, true},
        {M + "[INTL]\r\n  xxfont0=Zozizire Euro,Dururerur Euro\r\n", fresh, true},
        {M + "[INTL]\r\n;font0=Times\r\n  xfont0=Zozizire Euro,Dururerur Euro\r\n", "Found  Netext .. installed OK\r\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.ini));
        EXPECT_EQ(Survey(c.ini), "Checking Netscape fonts .. " + c.verdict);
        EXPECT_EQ(NetscapeChangeDue, c.due);
    }
}

// What the rewrite writes makes no change due at the next run.
TEST_F(SurveyTest, RewrittenEntriesAreInstalledOk) {
    for (int pair : {1, 3, 5}) {
        SCOPED_TRACE(pair);
        std::string console = Survey("[Main]\r\nMozilla=Good-3.0\r\n[INTL]\r\n;font0=old\r\n" +
                                     std::string(Font0Lines[pair]) + "\r\n" + Font1Line + "\r\n\r\n");
        const std::string ok = " .. installed OK\r\n";
        ASSERT_GE(console.size(), ok.size());
        EXPECT_EQ(console.substr(console.size() - ok.size()), ok) << console;
        EXPECT_FALSE(NetscapeChangeDue);
    }
}

class IntlRewriteTest : public NetscapeTest {
protected:
    // The Netscape side as the driver runs it after a yes, the backup name chosen
    // (WEBFONTS, where the record goes, there already).
    void SetUp() override {
        NetscapeTest::SetUp();
        WinIniPath = T("C:\\WINDOWS\\WIN.INI");
        MakeDir("WINDOWS/WEBFONTS");
    }
    void Rewrite(const std::string& ini, int pair) {
        std::filesystem::remove(HostPath("FONTS/NETSCAPE.S00"));
        WriteNetscapeIni(ini);
        NetscapeBackupName = T("NETSCAPE.S00");
        NetscapeFontPair = (int16_t)pair;
        NetscapeChangeDue = true;
        Console.clear();
        CheckInstallChanges();
        MakeInstallChanges();
    }
    static std::string Entries(int pair, bool font1 = true) {
        return std::string(Font0Lines[pair]) + "\r\n" + (font1 ? Font1Line + "\r\n" : "") + "\r\n";
    }
    static std::string Treated(int sections) {
        std::string out = "Rewriting C:\\NETSCAPE\\NETSCAPE.INI .. ";
        for (int i = 0; i < sections; i++) out += "Installing hebrew font .. ";
        return out + "Done\r\n";
    }
};

TEST_F(IntlRewriteTest, EachPair) {
    ASSERT_EQ(Font1Line.size(), 38u);
    const std::string ini =
        "[Main]\r\nMozilla=Good-3.0\r\n\r\n[INTL]\r\n  font0=iso-8859-1,Times,12,Courier,10\r\n; old note\r\n"
        "\r\nfont2=x\r\n[Other]\r\nx=1\r\n";
    for (int pair : {1, 3, 5}) {
        SCOPED_TRACE(pair);
        Rewrite(ini, pair);
        std::string expected =
            "[Main]\r\nMozilla=Good-3.0\r\n\r\n[INTL]\r\n;font0=iso-8859-1,Times,12,Courier,10\r\n"
            ";font2=x\r\n" + Entries(pair) + "[Other]\r\nx=1\r\n";
        EXPECT_EQ(ReadFile("NETSCAPE/NETSCAPE.INI"), expected);
        EXPECT_EQ(ReadFile("FONTS/NETSCAPE.S00"), ini);
        EXPECT_EQ(Console, Treated(1));
        EXPECT_FALSE(HostExists("NETSCAPE/QORVAL.$$$"));
    }
}

TEST_F(IntlRewriteTest, SectionBodyRules) {
    const std::string P = Entries(1), P0 = Entries(1, false);
    const std::string longValue(300, 'x');
    struct Case {
        std::string name, before, after;
        int pair, sections;
    } cases[] = {
        {"the charset list stays, trimmed, and Font1= is left out",
         "[INTL]\r\n   UnicodeConversionCharsetList=iso-8859-1,x-sjis\r\nfont0=a\r\n",
         "[INTL]\r\nUnicodeConversionCharsetList=iso-8859-1,x-sjis\r\n;font0=a\r\n" + P0, 1, 1},
        {"the charset list found in any case, anywhere", "[INTL]\r\nx=unicodeconversioncharsetlist\r\n",
         "[INTL]\r\nx=unicodeconversioncharsetlist\r\n" + P0, 1, 1},
        {"a commented charset list is dropped and Font1= stays",
         "[INTL]\r\n;UnicodeConversionCharsetList=x\r\n  ; UnicodeConversionCharsetList=y\r\nfont0=a\r\n",
         "[INTL]\r\n;font0=a\r\n" + P, 1, 1},
        {"a line holding \"[\" ends the body", "[INTL]\r\nfont0=a\r\n; see [Main]\r\nfont1=b\r\n",
         "[INTL]\r\n;font0=a\r\n" + P + "; see [Main]\r\nfont1=b\r\n", 1, 1},
        {"a second [INTL] is treated too", "[INTL]\r\nfont0=a\r\n[Other]\r\nx=1\r\n[intl]\r\nfont0=b\r\n",
         "[INTL]\r\n;font0=a\r\n" + P + "[Other]\r\nx=1\r\n[intl]\r\n;font0=b\r\n" + P, 1, 2},
        {"a charset list keeps Font1= out for the rest of the run",
         "[INTL]\r\nUnicodeConversionCharsetList=x\r\n[INTL]\r\nfont0=b\r\n",
         "[INTL]\r\nUnicodeConversionCharsetList=x\r\n" + P0 + "[INTL]\r\n;font0=b\r\n" + P0, 1, 2},
        {"the header is the last line", "[Main]\r\nMozilla=Good-3.0\r\n[INTL]",
         "[Main]\r\nMozilla=Good-3.0\r\n[INTL]\r\n" + P, 1, 1},
        {"the body runs to the end", "[INTL]\r\nfont0=a\r\n\r\n  font1=b\r\n\r\n",
         "[INTL]\r\n;font0=a\r\n;font1=b\r\n" + P, 1, 1},
        {"indented header in other letters, with a word after it", "  [Intl] x\r\nfont0=a\r\n",
         "  [Intl] x\r\n;font0=a\r\n" + Entries(3), 3, 1},
        {"no [INTL]", "[Main]\r\nMozilla=Good-3.0\r\n", "[Main]\r\nMozilla=Good-3.0\r\n\r\n[INTL]\r\n" + Entries(5), 5,
         1},
        {"empty file", "", "\r\n[INTL]\r\n" + P, 1, 1},
        {"a second run: one generation of old entries as comments", "[INTL]\r\n;font0=a\r\n" + P,
         "[INTL]\r\n;" + std::string(Font0Lines[1]) + "\r\n;" + Font1Line + "\r\n" + P, 1, 1},
        {"a long comment is dropped whole", "[INTL]\r\n;" + longValue + "\r\nfont0=a\r\n",
         "[INTL]\r\n;font0=a\r\n" + P, 1, 1},
        {"long lines carried whole",
         "[Main]\r\nx=" + longValue + "\r\n[INTL]\r\n   font3=" + longValue + "\r\n",
         "[Main]\r\nx=" + longValue + "\r\n[INTL]\r\n;font3=" + longValue + "\r\n" + P, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rewrite(c.before, c.pair);
        EXPECT_EQ(ReadFile("NETSCAPE/NETSCAPE.INI"), c.after);
        EXPECT_EQ(Console, Treated(c.sections));
    }
}

// A NETSCAPE.INI that cannot be written is found before any change: no backup,
// no record, the file as it was.
TEST_F(IntlRewriteTest, ReadOnlyNetscapeIniIsRefusedBeforeAnyChange) {
    const std::string before = "[Main]\r\nMozilla=Good-3.0\r\n[INTL]\r\nfont0=a\r\n";
    WriteNetscapeIni(before, true);
    EXPECT_EXIT(
        {
            RouteConsoleToStderr();
            NetscapeBackupName = T("NETSCAPE.S00");
            NetscapeFontPair = 1;
            NetscapeChangeDue = true;
            CheckInstallChanges();
        },
        ::testing::ExitedWithCode(5),
        "^C:\\\\NETSCAPE\\\\NETSCAPE\\.INI is read-only, so nothing is changed\r\n"
        "Runtime error 005 at CheckChanges\\.\r\n$");
    EXPECT_EQ(ReadFile("NETSCAPE/NETSCAPE.INI"), before);
    EXPECT_FALSE(HostExists("FONTS/NETSCAPE.S00"));
    EXPECT_FALSE(HostExists("WINDOWS/WEBFONTS/QORVAL.LST"));
}

}  // namespace
