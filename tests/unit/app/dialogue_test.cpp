// dialogue_test.cpp: the Y/N confirmation before any file changes, and the pause.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/dialogue.h"
#include "model/run_state.h"
#include "platform/host/host_setup.h"
#include "platform/platform.h"
#include "tests/unit/run_support.h"

namespace {

using namespace std::string_literals;

const std::string Both =
    "Confirm changing  C:\\WINDOWS\\WIN.INI and  C:\\NETSCAPE\\NETSCAPE.INI\r\n"
    "Your old  C:\\WINDOWS\\WIN.INI is to be saved as WIN.S00\r\n"
    "Your old  C:\\NETSCAPE\\NETSCAPE.INI is to be saved as NETSCAPE.S00\r\n";
const std::string Prompt = "Please confirm (Y/N) ?  ";

class DialogueTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        WinIniPath = T("C:\\WINDOWS\\WIN.INI");
        NetscapeIniPath = T("C:\\NETSCAPE\\NETSCAPE.INI");
    }
    // ConfirmChanges with these keys and then "!"; gives the key read next.
    uint8_t Confirm(const std::string& keys, bool windows = true, bool netscape = true) {
        HostSetKeys(keys + "!");
        WindowsChangeDue = windows;
        NetscapeChangeDue = netscape;
        Console.clear();
        Errors.clear();
        ConfirmChanges();
        return DosReadKey();
    }
    void TakeBackupNames(const std::string& stem) {
        for (int n = 0; n < 100; n++)
            WriteFile("FONTS/" + stem + ".S" + std::to_string(n / 10) + std::to_string(n % 10), "old");
    }
};

TEST_F(DialogueTest, KeysAtThePrompt) {
    struct Case {
        std::string keys, echo;
        bool confirmed;
        char next = '!';  // the key left for the next read
    } cases[] = {
        {"y", "y", true},
        {"Y", "Y", true},
        {"n", "n", false},
        {"N", "N", false},
        {"x\r\x1bN", "\a\a\aN", false},     // other keys ring the bell
        {" yes", "\ay", true, 'e'},
        {"\0;y"s, "\a\ay", true},           // F1: a 0, then its code
        {"\0Hn"s, "\a\an", false},          // cursor up
        {"\0\x44Y"s, "\a\aY", true},        // F10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.keys));
        EXPECT_EQ(Confirm(c.keys), c.next);
        EXPECT_EQ(Console, Both + Prompt + c.echo + "\r\n");
        EXPECT_EQ(Errors, c.confirmed ? "" : "Nothing was changed.\r\n");
        EXPECT_EQ(WindowsChangeDue, c.confirmed);
        EXPECT_EQ(NetscapeChangeDue, c.confirmed);
    }
}

TEST_F(DialogueTest, OnlyTheFilesToChangeAreNamed) {
    WriteFile("FONTS/WIN.S00", "old");
    EXPECT_EQ(Confirm("Y", true, false), '!');
    EXPECT_EQ(Console, "Confirm changing  C:\\WINDOWS\\WIN.INI\r\n"
                       "Your old  C:\\WINDOWS\\WIN.INI is to be saved as WIN.S01\r\n" + Prompt + "Y\r\n");
    EXPECT_TRUE(WindowsChangeDue);
    EXPECT_FALSE(NetscapeChangeDue);
    EXPECT_EQ(Confirm("Y", false, true), '!');
    EXPECT_EQ(Console, "Confirm changing  C:\\NETSCAPE\\NETSCAPE.INI\r\n"
                       "Your old  C:\\NETSCAPE\\NETSCAPE.INI is to be saved as NETSCAPE.S00\r\n" + Prompt + "Y\r\n");
    EXPECT_FALSE(WindowsChangeDue);
    EXPECT_TRUE(NetscapeChangeDue);
}

// The question's line is ended on standard error, which then says so.
TEST_F(DialogueTest, CtrlCEndsTheRunAtOnce) {
    for (const char* keys : {"\x03", "x\x03y"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(keys)));
        EXPECT_EXIT(
            {
                RouteConsoleToStderr();
                HostSetKeys(keys);
                WindowsChangeDue = NetscapeChangeDue = true;
                ConfirmChanges();
                exit(9);
            },
            ::testing::ExitedWithCode(0), "\\(Y/N\\) \\?  \a?\r\nNothing was changed\\.\r\n$");
    }
}

// A file to change without a free backup name: one line naming it, both changes
// dropped, no question asked.
TEST_F(DialogueTest, NoFreeBackupName) {
    TakeBackupNames("WIN");
    struct Case {
        bool windows, netscape;
        std::string named;
    } cases[] = {
        {true, true, "C:\\WINDOWS\\WIN.INI"},
        {true, false, "C:\\WINDOWS\\WIN.INI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.netscape);
        EXPECT_EQ(Confirm("y", c.windows, c.netscape), 'y');  // no key read
        EXPECT_NE(Console.find(c.named), std::string::npos) << Console;
        EXPECT_EQ(Console.find("\r\n"), Console.size() - 2) << Console;
        EXPECT_EQ(Console.find("Please confirm"), std::string::npos);
        EXPECT_FALSE(WindowsChangeDue);
        EXPECT_FALSE(NetscapeChangeDue);
    }
    // WIN.INI not to change: its backup names do not matter.
    EXPECT_EQ(Confirm("y", false, true), '!');
    EXPECT_EQ(Console, "Confirm changing  C:\\NETSCAPE\\NETSCAPE.INI\r\n"
                       "Your old  C:\\NETSCAPE\\NETSCAPE.INI is to be saved as NETSCAPE.S00\r\n" + Prompt + "y\r\n");
    EXPECT_TRUE(NetscapeChangeDue);
    std::filesystem::remove(HostPath("FONTS/WIN.S42"));
    TakeBackupNames("NETSCAPE");
    EXPECT_EQ(Confirm("y", true, true), 'y');
    EXPECT_NE(Console.find("C:\\NETSCAPE\\NETSCAPE.INI"), std::string::npos) << Console;
    EXPECT_EQ(Console.find("\r\n"), Console.size() - 2) << Console;
    EXPECT_FALSE(WindowsChangeDue);
    EXPECT_FALSE(NetscapeChangeDue);
}

// The pause takes one character: of a function key, the code stays for the next
// read, here the confirmation.
TEST_F(DialogueTest, PauseLeavesTheCodeOfAFunctionKey) {
    HostSetKeys("\0;Y!"s);
    WaitForKey();
    EXPECT_EQ(Console, "\r\nPress any key to continue ...  \r\n");
    WindowsChangeDue = NetscapeChangeDue = true;
    Console.clear();
    ConfirmChanges();
    EXPECT_EQ(Console, Both + Prompt + "\aY\r\n");
    EXPECT_EQ(DosReadKey(), '!');
}

}  // namespace
