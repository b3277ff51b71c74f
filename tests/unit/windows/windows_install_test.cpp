// windows_install_test.cpp: which catalogue fonts WIN.INI's [fonts] lists, the
// WEBFONTS directory, the font copies and .FOT files, and the rewrite of [fonts].
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/installation.h"
#include "changes/backup.h"
#include "model/catalogue.h"
#include "model/run_state.h"
#include "tests/unit/run_support.h"
#include "windows/fot_image.h"
#include "windows/win_ini_fonts.h"
#include "windows/windows_install.h"
#include "model/font_directory.h"

namespace {

class WinIniFontsTest : public RunTest {
protected:
    // Reads [fonts] of a WIN.INI at C:\WINDOWS with the catalogue flags `rows`;
    // gives the flags afterwards.
    std::string Read(const std::string& winIni, const std::string& rows) {
        WriteFile("WINDOWS/WIN.INI", winIni);
        WinIniPath = T("C:\\WINDOWS\\WIN.INI");
        TextFile file;
        OpenTextForReading(file, WinIniPath);
        SetRows(rows);
        Console.clear();
        ReadWinIniFonts(file);
        CloseTextFile(file);
        return Rows();
    }
};

const char ReadingLine[] = "Reading your C:\\WINDOWS\\WIN.INI file ..\r\n";

std::string AlreadyInstalled(const std::string& displayName) {
    return "The font: " + displayName + " is already installed..\r\n";
}

// A [fonts] line names a catalogue font by the base name of its resource file:
// the extension, the display name with its "=" and the directories go, and the
// rest is compared with the FileBase names, letters in any case.
TEST_F(WinIniFontsTest, LineReducedToTheBaseName) {
    struct Case {
        std::string line;
        int row;  // 0: no catalogue font
    } cases[] = {
        {"Zozizire (TrueType)=C:\\WINDOWS\\WEBFONTS\\NTEXTMON.FOT", 1},
        {"Arial (TrueType)=ARIAL.FOT", 0},
        {"Div Uvurez ED (TrueType)=WEHAD.FOT", 5},
        {"Dururerur (TrueType)=c:\\windows\\webfonts\\ntxtpro.fot", 2},
        {"   ELRONP.FOT", 4},  // no "="
        {"; Zozizire (TrueType)=NTEXTMON.FOT", 0},
        {"   ; Zozizire (TrueType)=NTEXTMON.FOT", 0},
        {"Any Name=D:\\OTHER.DIR\\WEHM.FOT", 6},  // display name and directory play no part
        {"Any Name=ELRONM.TTF", 3},
        {"Any Name=C:\\X.Y\\ELRONM", 0},  // the last "." cuts inside the directory
        {"Any Name=C:\\FONTS\\WEHM.FOT.OLD", 0},  // only the last extension goes
        {"Any Name=NTEXTMONX.FOT", 0},
        {"Any Name=NTEXT.FOT", 0},
        {"Any Name=C:\\WIN\\NTEXTMON .FOT", 0},
        {"Any Name=WeHm.Fot", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string after = Read("[fonts]\r\n" + c.line + "\r\n", "FFFFFF");
        std::string expected = "FFFFFF";
        std::string console = ReadingLine;
        if (c.row > 0) {
            expected[c.row - 1] = 'I';
            console += AlreadyInstalled(S(DisplayName((int16_t)c.row)));
        }
        EXPECT_EQ(after, expected);
        EXPECT_EQ(Console, console);
    }
}

TEST_F(WinIniFontsTest, SectionScanAndFlags) {
    struct Case {
        std::string winIni, rowsBefore, rowsAfter;
        std::vector<int> reported;
    } cases[] = {
        // Listed twice: two lines, the flags of one. A font whose .TTF is absent
        // is marked installed all the same. A "[" inside a value or a comment does
        // not end the section; the next header does, indented by spaces or a tab.
        {"[windows]\r\nload=\r\n\r\n  [Fonts]\r\nZozizire (TrueType)=C:\\WINDOWS\\WEBFONTS\\NTEXTMON.FOT\r\n"
         "Arial=ARIAL.FOT\r\n\r\nAgain=NTEXTMON.FOT\r\nDiv=WEHAD.FOT\r\nOdd=C:\\[X]\\ELRONM.FOT\r\n"
         "Later=ELRONP.FOT\r\n[ports]\r\nWEHM.FOT\r\n",
         "FF-F--", "IFIII-", {1, 1, 5, 3, 4}},
        {"[fonts]\r\n; see [old]\r\nNTEXTMON.FOT\r\n", "F-----", "I-----", {1}},
        {"[fonts]\r\nWEHAD.FOT\r\n\t[FontSubstitutes]\r\nWEHM.FOT\r\n", "----FF", "----IF", {5}},
        {"[fonts]\nWEHAD.FOT\nWEHM.FOT\n[ports]\nNTEXTMON.FOT\n", "F---FF", "F---II", {5, 6}},  // LF only
        // No [fonts]: entries of other sections are not looked at.
        {"[windows]\r\nNTEXTMON.FOT\r\n[fontsx]\r\nNTXTPRO.FOT\r\n", "FF----", "FF----", {}},
        {"", "FFFFFF", "FFFFFF", {}},
        // The section runs to the end of the file; a Ctrl-Z ends the text.
        {"[fonts] old\r\nWEHAD.FOT\r\nWEHM.FOT\x1a" "ELRONM.FOT\r\n", "FFFFFF", "FFFFII", {5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.winIni.substr(0, 40)));
        EXPECT_EQ(Read(c.winIni, c.rowsBefore), c.rowsAfter);
        std::string console = ReadingLine;
        for (int row : c.reported) console += AlreadyInstalled(S(DisplayName((int16_t)row)));
        EXPECT_EQ(Console, console);
    }
}

TEST_F(RunTest, FontDirectoryBesideWinIni) {
    WriteFile("WINDOWS/WIN.INI", "");
    WriteFile("FONTS/WIN.INI", "");
    WriteFile("WIN.INI", "");
    struct Case {
        std::string winIniPath, directory;
    } cases[] = {
        {"C:\\WINDOWS\\WIN.INI", "C:\\WINDOWS\\WEBFONTS"},
        {"c:\\windows\\WIN.INI", "c:\\windows\\WEBFONTS"},  // the letters as PATH gives them
        {"C:\\WIN.INI", "C:\\WEBFONTS"},
        // Not a full path: expanded first, so the fonts still go beside WIN.INI.
        {"WIN.INI", "C:\\FONTS\\WEBFONTS"},
        {"C:WIN.INI", "C:\\FONTS\\WEBFONTS"},
        {"\\WINDOWS\\WIN.INI", "C:\\WINDOWS\\WEBFONTS"},
        {"..\\WINDOWS\\WIN.INI", "C:\\WINDOWS\\WEBFONTS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.winIniPath);
        EXPECT_EQ(S(FontDirectoryFor(T(c.winIniPath))), c.directory);
    }
}

const char FontsCreated[] = "Created:  C:\\WINDOWS\\WEBFONTS  ";
const char CopyingLine[] = "Copying  .TTF files and creating  .FOT files\r\n";

class WindowsInstallTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        for (int row = 1; row <= 6; row++)
            WriteFile("FONTS/" + S(FontCatalogue[row].FileBase) + ".TTF", FontFileBytes(1000 + 37 * row, row));
    }
    // The Windows side as the driver runs it after a yes, the backup name chosen.
    void Install(const std::string& winIniPath, const std::string& rows) {
        WinIniPath = T(winIniPath);
        WinIniBackupName = NextBackupName(WinIniPath, T(""));
        SetRows(rows);
        WindowsChangeDue = true;
        Console.clear();
        CheckInstallChanges();
        MakeInstallChanges();
    }
    // The [fonts] entry of a row with its .FOT file in `directory`.
    static std::string Entry(int row, const std::string& directory) {
        return S(DisplayName((int16_t)row)) + "=" + directory + "\\" + S(FontCatalogue[row].FileBase) +
               ".FOT\r\n";
    }
};

// The rewrite of WIN.INI, with rows 1 and 2 to install.
TEST_F(WindowsInstallTest, FontsSectionRewrite) {
    const std::string N = Entry(1, "C:\\WINDOWS\\WEBFONTS") + Entry(2, "C:\\WINDOWS\\WEBFONTS") + "\r\n";
    const std::string longValue = std::string(300, 'x');
    const std::string longEntry = "Z=" + std::string(290, 'y') + ".FOT";
    struct Case {
        std::string name, before, after;
        int sections;  // how many times the entries are added
    } cases[] = {
        {"entries at the end of [fonts], empty line dropped",
         "[windows]\r\nload=\r\n\r\n[fonts]\r\nArial (TrueType)=ARIAL.FOT\r\n\r\n[ports]\r\n",
         "[windows]\r\nload=\r\n\r\n[fonts]\r\nArial (TrueType)=ARIAL.FOT\r\n" + N + "[ports]\r\n", 1},
        {"[fonts] last, its trailing empty lines dropped", "[windows]\r\n[fonts]\r\nA=B.FOT\r\n\r\n\r\n",
         "[windows]\r\n[fonts]\r\nA=B.FOT\r\n" + N, 1},
        {"last line without a line end", "[fonts]\r\nA=B.FOT", "[fonts]\r\nA=B.FOT\r\n" + N, 1},
        {"what follows a Ctrl-Z kept as it is", "[fonts]\r\nA=B.FOT\r\n\x1a[junk]\r\n",
         "[fonts]\r\nA=B.FOT\r\n" + N + "\x1a[junk]\r\n", 1},
        {"a Ctrl-Z inside a line", "[fonts]\r\nA=B.FOT\x1a\r\n[x]", "[fonts]\r\nA=B.FOT\r\n" + N + "\x1a\r\n[x]", 1},
        {"LF-only lines", "[windows]\nload=\n[fonts]\nA=1.FOT\n\n[ports]\n",
         "[windows]\r\nload=\r\n[fonts]\r\nA=1.FOT\r\n" + N + "[ports]\r\n", 1},
        {"tab-indented next header", "[fonts]\r\nA=1.FOT\r\n\t[FontSubstitutes]\r\nX=Y\r\n",
         "[fonts]\r\nA=1.FOT\r\n" + N + "\t[FontSubstitutes]\r\nX=Y\r\n", 1},
        {"header followed directly by the next", "[fonts]\r\n[ports]\r\nCOM1=9600\r\n",
         "[fonts]\r\n" + N + "[ports]\r\nCOM1=9600\r\n", 1},
        {"lines of spaces and comments stay", "[fonts]\r\nA=1.FOT\r\n\r\n   \r\n; note\r\n  ;x\r\n\r\nB=2.FOT\r\n\r\n[ports]\r\n",
         "[fonts]\r\nA=1.FOT\r\n   \r\n; note\r\n  ;x\r\nB=2.FOT\r\n" + N + "[ports]\r\n", 1},
        {"indented next header", "[fonts]\r\nA=1.FOT\r\n   [ports]\r\nCOM1=9600\r\n",
         "[fonts]\r\nA=1.FOT\r\n" + N + "   [ports]\r\nCOM1=9600\r\n", 1},
        {"a \"[\" that does not begin the line", "[fonts]\r\n;[old]\r\nOdd=C:\\[X]\\A.FOT\r\n[ports]\r\n",
         "[fonts]\r\n;[old]\r\nOdd=C:\\[X]\\A.FOT\r\n" + N + "[ports]\r\n", 1},
        {"indented header in other letters, with a word after it", "  [Fonts] old\r\nA=1.FOT\r\n[ports]\r\n",
         "  [Fonts] old\r\nA=1.FOT\r\n" + N + "[ports]\r\n", 1},
        {"second [fonts]", "[fonts]\r\nA=1.FOT\r\n[ports]\r\n\r\n[FONTS]\r\nB=2.FOT\r\n",
         "[fonts]\r\nA=1.FOT\r\n" + N + "[ports]\r\n\r\n[FONTS]\r\nB=2.FOT\r\n" + N, 2},
        {"no [fonts]", "[windows]\r\nload=\r\n", "[windows]\r\nload=\r\n\r\n[fonts]\r\n" + N, 1},
        {"only a comment naming [fonts]", "[windows]\r\n;[fonts]\r\n\r\n",
         "[windows]\r\n;[fonts]\r\n\r\n\r\n[fonts]\r\n" + N, 1},
        {"empty WIN.INI", "", "\r\n[fonts]\r\n" + N, 1},
        {"long lines carried whole",
         "[windows]\r\nload=" + longValue + "\r\n[fonts]\r\n" + longEntry + "\r\n\r\n[ports]\r\n",
         "[windows]\r\nload=" + longValue + "\r\n[fonts]\r\n" + longEntry + "\r\n" + N + "[ports]\r\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(HostPath("WINDOWS"));
        std::filesystem::remove(HostPath("FONTS/WIN.S00"));
        WriteFile("WINDOWS/WIN.INI", c.before);
        Install("C:\\WINDOWS\\WIN.INI", "FF----");
        EXPECT_EQ(ReadFile("WINDOWS/WIN.INI"), c.after);
        std::string installing;
        for (int i = 0; i < c.sections; i++) installing += "Installing fonts .. ";
        EXPECT_EQ(Console, std::string(FontsCreated) + CopyingLine +
                               "Copying  NTEXTMON.TTF to  C:\\WINDOWS\\WEBFONTS\\NTEXTMON.TTF\r\n"
                               "Copying  NTXTPRO.TTF to  C:\\WINDOWS\\WEBFONTS\\NTXTPRO.TTF\r\n"
                               "Rewriting C:\\WINDOWS\\WIN.INI .. " + installing + "Done\r\n");
    }
}

// The files made, for WIN.INI found under different kinds of path.
TEST_F(WindowsInstallTest, FontFilesBesideWinIni) {
    struct Case {
        std::string winIniPath, winIniFile, directory, hostDirectory;
    } cases[] = {
        {"C:\\WINDOWS\\WIN.INI", "WINDOWS/WIN.INI", "C:\\WINDOWS\\WEBFONTS", "WINDOWS/WEBFONTS"},
        {"c:\\windows\\WIN.INI", "WINDOWS/WIN.INI", "c:\\windows\\WEBFONTS", "WINDOWS/WEBFONTS"},
        {"WIN.INI", "FONTS/WIN.INI", "C:\\FONTS\\WEBFONTS", "FONTS/WEBFONTS"},
    };
    const int rows[] = {1, 4, 6};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.winIniPath);
        std::filesystem::remove_all(HostPath("WINDOWS"));
        std::filesystem::remove_all(HostPath("FONTS/WEBFONTS"));
        std::filesystem::remove(HostPath("FONTS/WIN.S00"));
        WriteFile(c.winIniFile, "[fonts]\r\nArial=ARIAL.FOT\r\n[ports]");
        Install(c.winIniPath, "FI-F-F");

        std::string console = "Created:  " + c.directory + "  " + CopyingLine;
        for (int row : rows) {
            std::string file = S(FontCatalogue[row].FileBase) + ".TTF";
            console += "Copying  " + file + " to  " + c.directory + "\\" + file + "\r\n";
        }
        EXPECT_EQ(Console, console + "Rewriting " + c.winIniPath + " .. Installing fonts .. Done\r\n");
        EXPECT_EQ(ReadFile(c.winIniFile), "[fonts]\r\nArial=ARIAL.FOT\r\n" + Entry(1, c.directory) +
                                              Entry(4, c.directory) + Entry(6, c.directory) + "\r\n[ports]\r\n");
        EXPECT_EQ(ReadFile("FONTS/WIN.S00"), "[fonts]\r\nArial=ARIAL.FOT\r\n[ports]\r\n");
        EXPECT_FALSE(HostExists(c.hostDirectory + "/NTXTPRO.TTF"));
        EXPECT_FALSE(HostExists(c.hostDirectory + "/NTXTPRO.FOT"));
        for (int row : rows) {
            SCOPED_TRACE(row);
            std::string base = S(FontCatalogue[row].FileBase);
            EXPECT_TRUE(ReadFile(c.hostDirectory + "/" + base + ".TTF") == ReadFile("FONTS/" + base + ".TTF"));
            // The .FOT is the row's image naming the copied .TTF by its full path.
            FotImage image;
            BuildFotImage((int16_t)row, image);
            PutTtfName(image, T(c.directory + "\\" + base + ".TTF"));
            EXPECT_TRUE(ReadFile(c.hostDirectory + "/" + base + ".FOT") ==
                        std::string((const char*)image.Bytes, (size_t)image.Length));
        }
        EXPECT_EQ(Rows(), "FI-F-F");
        std::string winIniDirectory = std::filesystem::path(HostPath(c.winIniFile)).parent_path();
        EXPECT_FALSE(std::filesystem::exists(winIniDirectory + "/QORVAL.$$$"));
    }
}

TEST_F(WindowsInstallTest, ExistingDirectoryAndFilesAreReused) {
    WriteFile("WINDOWS/WIN.INI", "[fonts]\r\n");
    WriteFile("WINDOWS/WEBFONTS/WEHAD.TTF", std::string(9000, 'o'));
    WriteFile("WINDOWS/WEBFONTS/WEHAD.FOT", std::string(5000, 'o'));
    WriteFile("FONTS/WIN.S00", "older backup");
    Install("C:\\WINDOWS\\WIN.INI", "----F-");
    EXPECT_EQ(Console, std::string(CopyingLine) +
                           "Copying  WEHAD.TTF to  C:\\WINDOWS\\WEBFONTS\\WEHAD.TTF\r\n"
                           "Rewriting C:\\WINDOWS\\WIN.INI .. Installing fonts .. Done\r\n");
    EXPECT_TRUE(ReadFile("WINDOWS/WEBFONTS/WEHAD.TTF") == ReadFile("FONTS/WEHAD.TTF"));
    EXPECT_EQ(ReadFile("WINDOWS/WEBFONTS/WEHAD.FOT").size(), 1322u);
    EXPECT_EQ(ReadFile("FONTS/WIN.S00"), "older backup");
    EXPECT_EQ(ReadFile("FONTS/WIN.S01"), "[fonts]\r\n");
    EXPECT_EQ(ReadFile("WINDOWS/WIN.INI"), "[fonts]\r\n" + Entry(5, "C:\\WINDOWS\\WEBFONTS") + "\r\n");
}

// What the disk can be known to refuse is found before any change: a read-only
// WIN.INI or font file to be replaced, WEBFONTS a file, no free temporary name
// beside WIN.INI. One line names the file and the reason, the run ends with DOS's
// error for it, and nothing is written (no backup, no font, no record).
TEST_F(WindowsInstallTest, WhatWouldRefuseIsFoundBeforeAnyChange) {
    const std::string before = "[fonts]\r\nArial=ARIAL.FOT\r\n";
    struct Case {
        std::string name, refused, line;
        int code;
    } cases[] = {
        {"read-only WIN.INI", "WIN.INI", "C:\\WINDOWS\\WIN.INI is read-only", 5},
        {"read-only .FOT to replace", "FOT", "C:\\WINDOWS\\WEBFONTS\\NTEXTMON.FOT is read-only", 5},
        {"WEBFONTS a file", "WEBFONTS", "C:\\WINDOWS\\WEBFONTS is a file", 3},
        {"no free temporary name beside WIN.INI", "names",
         "C:\\WINDOWS\\ has no free temporary name (QORVAL.$$$, QORVAL.$00 to QORVAL.$99)", 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(HostPath("WINDOWS"));
        WriteFile("WINDOWS/WIN.INI", before, c.refused == "WIN.INI");
        if (c.refused == "FOT") WriteFile("WINDOWS/WEBFONTS/NTEXTMON.FOT", "locked", true);
        if (c.refused == "WEBFONTS") WriteFile("WINDOWS/WEBFONTS", "a file");
        if (c.refused == "names") {
            WriteFile("WINDOWS/QORVAL.$$$", "mine");
            for (int n = 0; n < 100; n++)
                WriteFile(std::string(n < 10 ? "WINDOWS/QORVAL.$0" : "WINDOWS/QORVAL.$") + std::to_string(n), "mine");
        }
        char code[4];
        snprintf(code, sizeof code, "%03d", c.code);
        EXPECT_EXIT(
            {
                RouteConsoleToStderr();
                Install("C:\\WINDOWS\\WIN.INI", "FF----");
            },
            ::testing::ExitedWithCode(c.code),
            "^" + Literally(c.line + ", so nothing is changed\r\nRuntime error " + code + " at CheckChanges.\r\n") + "$");
        EXPECT_EQ(ReadFile("WINDOWS/WIN.INI"), before);
        EXPECT_FALSE(HostExists("FONTS/WIN.S00"));
        EXPECT_FALSE(HostExists("WINDOWS/WEBFONTS/NTEXTMON.TTF"));
        EXPECT_FALSE(HostExists("WINDOWS/WEBFONTS/QORVAL.LST"));
    }
}

}  // namespace
