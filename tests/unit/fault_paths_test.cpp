// fault_paths_test.cpp: what the run leaves when a rename fails at the replace,
// when a write is accepted and never stored, and when a Ctrl-Break comes at
// each point of the changes. The faults come from tests/unit/fault_shim.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/main_sequence.h"
#include "model/run_state.h"
#include "platform/host/host_setup.h"
#include "platform/platform.h"
#include "tests/unit/fault_shim.h"
#include "tests/unit/run_support.h"
#include "changes/safe_write.h"
#include "changes/text_writer.h"

namespace {

// Every entry of the drive whose name begins with QORVAL., e.g. WINDOWS/QORVAL.$$$.
std::vector<std::string> TemporaryFiles(const std::string& root) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("QORVAL.$", 0) == 0)
            found.push_back(std::filesystem::relative(entry.path(), root).string());
    }
    return found;
}

class ReplaceTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        ResetFaults();
    }
};

const char OldText[] = "old\r\n", NewText[] = "new\r\n";

// A failure at each step of the replace says where both texts are, and both are
// there under those names; a write that was not stored never reaches the target.
TEST_F(ReplaceTest, EachFailureLeavesBothTextsUnderTheNamesItGives) {
    const std::string none = "-";
    struct Case {
        std::set<int> failingRenames;
        int failingDelete, lostWrite, code;
        std::string line;  // before the runtime error line
        std::string winIni, temporary, aside;  // contents; "-" for no file
    } cases[] = {
        {{}, 0, 0, 0, "", NewText, none, none},
        // Renamed aside fails: nothing moved.
        {{1}, 0, 0, 5,
         "C:\\WINDOWS\\WIN.INI: old text in C:\\WINDOWS\\WIN.INI, new text in C:\\WINDOWS\\QORVAL.$$$",
         OldText, NewText, none},
        // Renamed in fails: the old file is renamed back.
        {{2}, 0, 0, 5,
         "C:\\WINDOWS\\WIN.INI: old text in C:\\WINDOWS\\WIN.INI, new text in C:\\WINDOWS\\QORVAL.$$$",
         OldText, NewText, none},
        // ... and renaming it back fails too.
        {{2, 3}, 0, 0, 5,
         "C:\\WINDOWS\\WIN.INI: old text in C:\\WINDOWS\\QORVAL.$00, new text in C:\\WINDOWS\\QORVAL.$$$",
         none, NewText, OldText},
        // The aside copy cannot be deleted: the new text is in place.
        {{}, 1, 0, 5,
         "C:\\WINDOWS\\WIN.INI: old text in C:\\WINDOWS\\QORVAL.$00, new text in C:\\WINDOWS\\WIN.INI",
         NewText, none, OldText},
        // The new text was never stored: the target is untouched, the temporary file gone.
        {{}, 0, 1, 101, "", OldText, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line + " / " + std::to_string(c.lostWrite));
        WriteFile("WINDOWS/WIN.INI", OldText);
        std::filesystem::remove(HostPath("WINDOWS/QORVAL.$$$"));
        std::filesystem::remove(HostPath("WINDOWS/QORVAL.$00"));
        std::string expected = c.line.empty() ? "" : Literally(c.line) + "\r\n";
        if (c.code == 101) expected = "Runtime error 101 at RewriteFile\\.\r\n";
        if (c.code == 5) expected += "Runtime error 005 at ReplaceFile\\.\r\n";
        EXPECT_EXIT(
            {
                RouteConsoleToStderr();
                Faults.FailingRenames = c.failingRenames;
                Faults.FailingDelete = c.failingDelete;
                Faults.LostWrite = c.lostWrite;
                ShortText winIni = T("C:\\WINDOWS\\WIN.INI");
                SafeFile& file = BeginSafeFile(winIni, SafeWriteRule::ReplaceExisting, "OpenTextFile",
                                               "RewriteFile");
                WriteTextLine(file, T("new"));
                FinishSafeFile(file);
                DosExit(0);
            },
            ::testing::ExitedWithCode(c.code), "^\r?\n?" + expected + "$");
        auto content = [&](const std::string& file) {
            return HostExists(file) ? ReadFile(file) : none;
        };
        EXPECT_EQ(content("WINDOWS/WIN.INI"), c.winIni);
        EXPECT_EQ(content("WINDOWS/QORVAL.$$$"), c.temporary);
        EXPECT_EQ(content("WINDOWS/QORVAL.$00"), c.aside);
    }
}

const char WinIni[] = "[fonts]\r\nArial (TrueType)=ARIAL.FOT\r\n\r\n[netscape]\r\n"
                      "ini=C:\\NETSCAPE\\NETSCAPE.INI\r\n\r\n[PrinterPorts]\r\n"
                      "HP LaserJet III=HPPCL5A,LPT1:,15,45\r\nEpson FX-80=EPSON9,LPT2:,15,45\r\n";
const char NetscapeIni[] = "[Main]\r\nMozilla=Good-3.0\r\n[INTL]\r\nFont0=iso-8859-1,Times,12\r\n";

// A whole run on a disk with two fonts, WIN.INI and NETSCAPE.INI, answered Y.
class WholeRunTest : public ReplaceTest {
protected:
    void SetUp() override {
        ReplaceTest::SetUp();
        WriteFile("WINDOWS/WIN.INI", WinIni);
        WriteFile("NETSCAPE/NETSCAPE.INI", NetscapeIni);
        WriteFile("FONTS/NTEXTMON.TTF", FontFileBytes(900, 1));
        WriteFile("FONTS/NTXTPRO.TTF", FontFileBytes(1100, 2));
        HostSetPathVariable("C:\\WINDOWS", true);
        HostSetKeys("Y");
    }

    // The run, a Ctrl-Break held at its `point`-th stop point, ends there with
    // exit code 0 and one line saying what is `done`.
    static void ExpectRunStopsAtBreak(int point, const std::string& done) {
        std::string line = "Stopped at Ctrl-Break. Done: " + done + ". Nothing else is changed.";
        EXPECT_EXIT(
            {
                RouteConsoleToStderr();
                Faults.BreakAt = point;
                RunMain();
            },
            ::testing::ExitedWithCode(0), "\r\n" + Literally(line) + "\r\n$");
    }
};

// A write that DOS accepts and never stores, wherever it falls: the run ends with
// 101 where that file was written, the file it was for keeps its old text, a
// backup present is whole, and no temporary file or cut-short font file is left.
TEST_F(WholeRunTest, EveryLostWriteIsCaughtWhereItHappens) {
    // The writes of the run in order: WIN.INI's backup, the record, two fonts with
    // their .FOT files, the new WIN.INI, NETSCAPE.INI's backup and the new
    // NETSCAPE.INI.
    const std::vector<std::string> places = {"CopyTextFile", "WriteRecord",  "CopyFile",
                                             "WriteFotFile", "CopyFile",     "WriteFotFile",
                                             "RewriteFile",  "CopyTextFile", "RewriteFile"};
    for (size_t k = 1; k <= places.size(); k++) {
        SCOPED_TRACE(k);
        EXPECT_EXIT(
            {
                RouteConsoleToStderr();
                Faults.LostWrite = (int)k;
                RunMain();
            },
            ::testing::ExitedWithCode(101), "Runtime error 101 at " + places[k - 1] + "\\.\r\n$");
        EXPECT_EQ(ReadFile("WINDOWS/WIN.INI") == WinIni, k <= 7);
        EXPECT_EQ(ReadFile("NETSCAPE/NETSCAPE.INI"), NetscapeIni);
        EXPECT_EQ(HostExists("FONTS/WIN.S00"), k > 1);
        EXPECT_EQ(HostExists("FONTS/NETSCAPE.S00"), k > 8);
        EXPECT_EQ(HostExists("WINDOWS/WEBFONTS/QORVAL.LST"), k > 2);
        if (k > 8) {
            EXPECT_EQ(ReadFile("FONTS/NETSCAPE.S00"), std::string(NetscapeIni));
        }
        if (k > 1) {
            EXPECT_EQ(ReadFile("FONTS/WIN.S00"), std::string(WinIni));
        }
        EXPECT_EQ(TemporaryFiles(Root), std::vector<std::string>());
        // Font files in WEBFONTS are whole or absent.
        const char* fonts[] = {"NTEXTMON.TTF", "NTXTPRO.TTF"};
        for (const char* font : fonts) {
            if (HostExists(std::string("WINDOWS/WEBFONTS/") + font)) {
                EXPECT_EQ(ReadFile(std::string("WINDOWS/WEBFONTS/") + font),
                          ReadFile(std::string("FONTS/") + font));
            }
        }
        WriteFile("WINDOWS/WIN.INI", WinIni);
        std::filesystem::remove_all(HostPath("WINDOWS/WEBFONTS"));
        std::filesystem::remove(HostPath("FONTS/WIN.S00"));
        std::filesystem::remove(HostPath("FONTS/NETSCAPE.S00"));
    }
    // Those are all the writes: one more lost write falls after the run's work.
    EXPECT_EXIT(
        {
            RouteConsoleToStderr();
            Faults.LostWrite = (int)places.size() + 1;
            RunMain();
        },
        ::testing::ExitedWithCode(0), "Installing hebrew font \\.\\. Done\r\n");
}

// A Ctrl-Break held during the changes ends the run at the next point where
// nothing is half done, with exit code 0 and one line of what is done.
TEST_F(WholeRunTest, BreakEndsTheRunBetweenFiles) {
    const std::string saved = "C:\\WINDOWS\\WIN.INI saved as WIN.S00",
                      recorded = saved + "; C:\\WINDOWS\\WEBFONTS\\QORVAL.LST written; ",
                      fonts = " of 2 fonts copied to C:\\WINDOWS\\WEBFONTS",
                      windows = recorded + "2" + fonts + "; C:\\WINDOWS\\WIN.INI changed",
                      netscape = windows + "; C:\\NETSCAPE\\NETSCAPE.INI saved as NETSCAPE.S00";
    // What is done at the 1st to 6th point: after each backup, each font (the
    // record before the first) and each rewrite.
    const std::vector<std::string> done = {
        saved, recorded + "1" + fonts, recorded + "2" + fonts,
        windows, netscape, netscape + "; C:\\NETSCAPE\\NETSCAPE.INI changed",
    };
    for (size_t k = 1; k <= done.size(); k++) {
        SCOPED_TRACE(k);
        ExpectRunStopsAtBreak((int)k, done[k - 1]);
        EXPECT_EQ(ReadFile("WINDOWS/WIN.INI") == WinIni, k < 4);
        EXPECT_EQ(ReadFile("NETSCAPE/NETSCAPE.INI") == NetscapeIni, k < 6);
        EXPECT_EQ(ReadFile("FONTS/WIN.S00"), std::string(WinIni));
        EXPECT_EQ(HostExists("FONTS/NETSCAPE.S00"), k >= 5);
        EXPECT_EQ(TemporaryFiles(Root), std::vector<std::string>());
        WriteFile("WINDOWS/WIN.INI", WinIni);
        WriteFile("NETSCAPE/NETSCAPE.INI", NetscapeIni);
        std::filesystem::remove_all(HostPath("WINDOWS/WEBFONTS"));
        std::filesystem::remove(HostPath("FONTS/WIN.S00"));
        std::filesystem::remove(HostPath("FONTS/NETSCAPE.S00"));
    }
}

// The uninstall after an installation, a Ctrl-Break held at each of its points:
// the run ends there with one line of what is done, and never with an INI file
// naming a font whose files are gone; run again, the uninstall finishes what the
// stopped one left, as far as the whole uninstall goes.
TEST_F(WholeRunTest, BreakEndsTheUninstallBetweenFilesAndARunAgainFinishesIt) {
    EXPECT_EXIT(
        {
            RouteConsoleToStderr();
            RunMain();
        },
        ::testing::ExitedWithCode(0), "Installing hebrew font \\.\\. Done\r\n");
    const std::string installed = Root + ".installed";
    std::filesystem::copy(Root, installed, std::filesystem::copy_options::recursive);
    const std::string installedWinIni = ReadFile("WINDOWS/WIN.INI"),
                      installedNetscapeIni = ReadFile("NETSCAPE/NETSCAPE.INI");
    HostSetCommandTail("/U");
    const std::string windows = "C:\\WINDOWS\\WIN.INI saved as WIN.S01; C:\\WINDOWS\\WIN.INI changed",
                      netscape = windows + "; C:\\NETSCAPE\\NETSCAPE.INI saved as NETSCAPE.S01; "
                                           "C:\\NETSCAPE\\NETSCAPE.INI changed; ",
                      deleted = " of 5 files deleted from C:\\WINDOWS\\WEBFONTS";
    const std::vector<std::string> done = {
        "C:\\WINDOWS\\WIN.INI saved as WIN.S01", windows,
        windows + "; C:\\NETSCAPE\\NETSCAPE.INI saved as NETSCAPE.S01", netscape.substr(0, netscape.size() - 2),
        netscape + "1" + deleted, netscape + "2" + deleted, netscape + "3" + deleted, netscape + "4" + deleted,
        netscape + "5" + deleted, netscape + "5" + deleted + "; C:\\WINDOWS\\WEBFONTS removed",
    };
    for (size_t k = 1; k <= done.size(); k++) {
        SCOPED_TRACE(k);
        std::filesystem::remove_all(Root);
        std::filesystem::copy(installed, Root, std::filesystem::copy_options::recursive);
        ExpectRunStopsAtBreak((int)k, done[k - 1]);
        bool winIniChanged = ReadFile("WINDOWS/WIN.INI") != installedWinIni;
        EXPECT_EQ(winIniChanged, k >= 2);
        EXPECT_EQ(ReadFile("NETSCAPE/NETSCAPE.INI") != installedNetscapeIni, k >= 4);
        EXPECT_EQ(HostExists("WINDOWS/WEBFONTS/NTEXTMON.TTF"), k < 5);  // deleted only after both INI files
        EXPECT_EQ(HostExists("WINDOWS/WEBFONTS/QORVAL.LST"), k < 9);
        EXPECT_EQ(HostExists("WINDOWS/WEBFONTS"), k < 10);
        EXPECT_EQ(TemporaryFiles(Root), std::vector<std::string>());
        // Run again, it takes back what is left: the INI files as before the
        // installation, nothing of the installation's in WEBFONTS.
        if (k < 10) {
            EXPECT_EXIT(
                {
                    RouteConsoleToStderr();
                    RunMain();
                },
                ::testing::ExitedWithCode(0), "(Removed:  C:\\\\WINDOWS\\\\WEBFONTS|Done)\r\n\r\n  \\*.*\r\n.*\r\n$");
        }
        EXPECT_EQ(ReadFile("WINDOWS/WIN.INI"), WinIni);
        EXPECT_EQ(ReadFile("NETSCAPE/NETSCAPE.INI"), NetscapeIni);
        EXPECT_FALSE(HostExists("WINDOWS/WEBFONTS"));
    }
    std::filesystem::remove_all(installed);
}

// A look at NETSCAPE.INI that fails is no absence: only "file not found" and "path
// not found" say it is not there; any other failure ends the run there, before
// anything is changed.
TEST_F(WholeRunTest, AFailingLookIsNoAbsence) {
    struct Case {
        int error, code;
        std::string tail;
    } cases[] = {
        {5, 5, "Runtime error 005 at FileExists\\.\r\n$"},
        {32, 32, "Runtime error 032 at FileExists\\.\r\n$"},
        {2, 0, "\\.\\. File does not exist\r\n(.|\r|\n)*Installing fonts \\.\\. Done\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EXIT(
            {
                RouteConsoleToStderr();
                Faults.OpenFailingFor = "NETSCAPE.INI";
                Faults.OpenError = c.error;
                RunMain();
            },
            ::testing::ExitedWithCode(c.code), c.tail);
        EXPECT_EQ(ReadFile("NETSCAPE/NETSCAPE.INI"), NetscapeIni);
        EXPECT_EQ(ReadFile("WINDOWS/WIN.INI") == WinIni, c.code != 0);
        EXPECT_EQ(TemporaryFiles(Root), std::vector<std::string>());
        WriteFile("WINDOWS/WIN.INI", WinIni);
        std::filesystem::remove_all(HostPath("WINDOWS/WEBFONTS"));
        std::filesystem::remove(HostPath("FONTS/WIN.S00"));
    }
}

// Another program that changes WIN.INI, or its backup, between the backup and the
// replace: one line names the file, the new text is given up, and what the other
// program wrote stays. Edits that keep the length are seen as well as one that
// adds a section: the printers' ports swapped, two words or two bytes exchanged, a
// block moved.
TEST_F(WholeRunTest, AChangeDuringTheRunIsNeverLost) {
    const std::string winIniChanged = "C:\\WINDOWS\\WIN.INI changed during the run, so it is left as it is";
    auto exchange = [](std::string text, size_t a, size_t b, size_t length) {
        std::swap_ranges(text.begin() + (long)a, text.begin() + (long)(a + length), text.begin() + (long)b);
        return text;
    };
    const std::string text = WinIni;
    const size_t one = text.find("LPT1") + 3, two = text.find("LPT2") + 3;
    struct Case {
        std::string what, file, edited, line;
    } cases[] = {
        {"a section added", "WINDOWS/WIN.INI", text + "[Other]\r\nx=1\r\n", winIniChanged},
        {"the printers' ports swapped", "WINDOWS/WIN.INI", exchange(text, one, two, 1), winIniChanged},
        {"two words exchanged", "WINDOWS/WIN.INI", exchange(text, 8, 60, 4), winIniChanged},
        {"two bytes exchanged 31 apart", "WINDOWS/WIN.INI", exchange(text, 9, 40, 1), winIniChanged},
        {"a block moved", "WINDOWS/WIN.INI", text.substr(40, 40) + text.substr(0, 40) + text.substr(80),
         winIniChanged},
        {"the backup's ports swapped", "FONTS/WIN.S00", exchange(text, one, two, 1),
         "WIN.S00 changed during the run, so C:\\WINDOWS\\WIN.INI is left as it is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.edited.size() == text.size(), c.what != "a section added");
        EXPECT_EXIT(
            {
                RouteConsoleToStderr();
                Faults.ChangeAt = 1;  // right after WIN.INI's backup
                Faults.Change = [&] { WriteFile(c.file, c.edited); };
                RunMain();
            },
            ::testing::ExitedWithCode(32),
            "\r\n" + Literally(c.line) + "\r\nRuntime error 032 at RewriteFile\\.\r\n$");
        EXPECT_EQ(ReadFile("WINDOWS/WIN.INI"), c.file == "WINDOWS/WIN.INI" ? c.edited : text);
        EXPECT_EQ(TemporaryFiles(Root), std::vector<std::string>());
        WriteFile("WINDOWS/WIN.INI", WinIni);
        std::filesystem::remove_all(HostPath("WINDOWS/WEBFONTS"));
        std::filesystem::remove(HostPath("FONTS/WIN.S00"));
    }
}

// A font that reads shorter than its listing gave (a read cut short, as a fetch
// from a full temporary folder is): the run ends with 100 at that copy, before the
// copy counts: no part of it is left, WIN.INI is as it was, and nothing names it.
TEST_F(WholeRunTest, AFontReadShortEndsTheRunAtItsCopy) {
    for (const char* font : {"NTEXTMON.TTF", "NTXTPRO.TTF"}) {
        SCOPED_TRACE(font);
        EXPECT_EXIT(
            {
                RouteConsoleToStderr();
                Faults.ShortReadOf = font;
                RunMain();
            },
            ::testing::ExitedWithCode(100), "Runtime error 100 at CopyFile\\.\r\n$");
        EXPECT_EQ(ReadFile("WINDOWS/WIN.INI"), WinIni);
        EXPECT_FALSE(HostExists(std::string("WINDOWS/WEBFONTS/") + font));
        EXPECT_EQ(TemporaryFiles(Root), std::vector<std::string>());
        std::filesystem::remove_all(HostPath("WINDOWS/WEBFONTS"));
        std::filesystem::remove(HostPath("FONTS/WIN.S00"));
    }
}

}  // namespace
