// host_links_test.cpp: symbolic links in a drive folder are no DOS entries (never
// listed, followed or written through), and a directory that cannot be read is
// an error, never an empty directory.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "platform/host/host_setup.h"
#include "platform/platform.h"
#include "tests/unit/unit_support.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFileAt(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A drive C: with WIN.INI on the PATH, a NETSCAPE.INI it names and one catalogue
// font in C:\FONTS, beside a folder outside the drive that links point into.
class HostLinksTest : public DriveTest {
protected:
    void SetUp() override {
        DriveTest::SetUp();
        Outside = Root + "-outside";
        fs::create_directories(Outside + "/DIR");
        WriteOutside("FONT.TTF", "the user's own file");
        WriteFile("WINDOWS/WIN.INI",
                  "[fonts]\r\nArial (TrueType)=ARIAL.FOT\r\n[netscape]\r\n"
                  "ini=C:\\NETSCAPE\\NETSCAPE.INI\r\n");
        WriteFile("NETSCAPE/NETSCAPE.INI", "[Main]\r\nMozilla=Good-3.0\r\n[INTL]\r\n");
        WriteFile("FONTS/NTEXTMON.TTF", "font bytes");
        HostSetPathVariable("C:\\WINDOWS", true);
    }
    void TearDown() override {
        DriveTest::TearDown();
        std::error_code ignored;
        fs::remove_all(Outside, ignored);
    }

    void WriteOutside(const std::string& name, const std::string& bytes) const {
        std::ofstream(Outside + "/" + name, std::ios::binary) << bytes;
    }
    void Link(const std::string& relative, const std::string& target) const {
        fs::create_directories(fs::path(HostPath(relative)).parent_path());
        fs::create_symlink(target, HostPath(relative));
    }

    // Every entry below a folder: its path, then its bytes, or a link's target, or "dir".
    static std::map<std::string, std::string> Tree(const std::string& folder) {
        std::map<std::string, std::string> tree;
        for (const auto& e : fs::recursive_directory_iterator(folder)) {
            std::string path = fs::relative(e.path(), folder).string();
            if (e.is_symlink())
                tree[path] = "-> " + fs::read_symlink(e.path()).string();
            else if (e.is_directory())
                tree[path] = "dir";
            else
                tree[path] = ReadFileAt(e.path().string());
        }
        return tree;
    }

    // Runs the whole installer in a child process, answering Y; gives its exit code.
    static int RunInstaller() {
        pid_t child = fork();
        if (child == 0) {
            HostKeepListings(true);  // as the host edition runs
            HostSetKeys("Y");
            std::string ignored;
            HostCaptureConsole(&ignored);
            ProgramMain();
            DosExit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Outside;
};

// The platform calls on names that are links: a link is not there for DOS, so it
// is not listed nor opened, a new file is not made through it, no rename lands on
// it, and a link to a directory is no directory on the way.
TEST_F(HostLinksTest, PlatformCallsOnLinks) {
    Link("FONTS/FONT.TTF", Outside + "/FONT.TTF");
    Link("FONTS/WIN.S00", Outside + "/NEW.TXT");  // dangling
    Link("FONTS/LINKDIR", Outside + "/DIR");
    uint16_t handle;
    uint8_t attr;
    DosFoundEntry entry;
    std::string listed;
    for (uint16_t e = DosFindFirst("*.*", DosAttrDirectory, &entry); e == 0; e = DosFindNext(&entry))
        listed += std::string(entry.Name) + " ";
    EXPECT_EQ(listed, ". .. NTEXTMON.TTF ");
    struct Case {
        const char* what;
        std::function<uint16_t()> call;
        uint16_t error;
    } cases[] = {
        {"open a link to a file", [&] { return DosOpenForReading("FONT.TTF", &handle); }, 2},
        {"open for writing", [&] { return DosOpenForWriting("FONT.TTF", &handle); }, 2},
        {"attributes", [&] { return DosGetAttributes("FONT.TTF", &attr); }, 2},
        {"create over a link to a file", [&] { return DosCreateNew("FONT.TTF", &handle); }, 5},
        {"create over a dangling link", [&] { return DosCreateNew("WIN.S00", &handle); }, 5},
        {"rename onto a link", [&] { return DosRename("NTEXTMON.TTF", "WIN.S00"); }, 5},
        {"delete a link", [&] { return DosDelete("FONT.TTF"); }, 2},
        {"make a directory over a link", [&] { return DosMakeDirectory("LINKDIR"); }, 5},
        {"a file in a linked directory", [&] { return DosCreateNew("LINKDIR\\NEW.TXT", &handle); }, 3},
        {"search in a linked directory",
         [&] { return DosFindFirst("LINKDIR\\*.*", DosAttrDirectory, &entry); }, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(c.call(), c.error) << c.what;
    EXPECT_EQ(ReadFileAt(Outside + "/FONT.TTF"), "the user's own file");
    EXPECT_FALSE(fs::exists(Outside + "/NEW.TXT"));
    EXPECT_TRUE(fs::is_empty(Outside + "/DIR"));
    EXPECT_EQ(ReadFile("FONTS/NTEXTMON.TTF"), "font bytes");
}

// A whole run with a link where the installer reads or writes: nothing outside the
// drive changes, the links stay as they were, and nothing is taken through them.
TEST_F(HostLinksTest, WholeRunNeverReachesOutsideTheDrive) {
    struct Case {
        const char* what;
        std::function<void()> plant;
        const char* absent;  // a file the run must not make from what a link holds
    } cases[] = {
        {"WEBFONTS is a link to a directory", [&] { Link("WINDOWS/WEBFONTS", Outside + "/DIR"); },
         nullptr},
        {"dangling link WIN.S00", [&] { Link("FONTS/WIN.S00", Outside + "/NEW.TXT"); }, nullptr},
        {"dangling link QORVAL.$$$", [&] { Link("WINDOWS/QORVAL.$$$", Outside + "/NEW.TXT"); },
         nullptr},
        {"a link over the font's copy",
         [&] { Link("WINDOWS/WEBFONTS/NTEXTMON.TTF", Outside + "/FONT.TTF"); }, nullptr},
        {"a font file that is a link",
         [&] { Link("FONTS/NTXTPRO.TTF", Outside + "/FONT.TTF"); },
         "WINDOWS/WEBFONTS/NTXTPRO.TTF"},
        {"WINDOWS is a link to a directory with a WIN.INI",
         [&] {
             fs::rename(HostPath("WINDOWS"), Outside + "/WINDOWS");
             Link("WINDOWS", Outside + "/WINDOWS");
         },
         "FONTS/WIN.S00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.plant();
        std::map<std::string, std::string> outside = Tree(Outside);
        std::map<std::string, std::string> links;
        for (const auto& [path, what] : Tree(Root))
            if (what.rfind("-> ", 0) == 0) links[path] = what;
        RunInstaller();
        EXPECT_EQ(Tree(Outside), outside);
        for (const auto& [path, what] : links) EXPECT_EQ(Tree(Root)[path], what) << path;
        if (c.absent) {
            EXPECT_FALSE(fs::exists(HostPath(c.absent))) << c.absent;
        }
    }
}

// Takes the two capabilities that let root read any directory out of the
// effective set for as long as it lives, so that a directory without its read bit
// cannot be listed by root either (as for any other user).
class WithoutReadOverride {
public:
    WithoutReadOverride() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH);
        syscall(SYS_capset, &header_, lowered);
    }
    ~WithoutReadOverride() { syscall(SYS_capset, &header_, saved_); }

private:
    __user_cap_header_struct header_;
    __user_cap_data_struct saved_[2];
};

// A directory that can be entered and written but not read: every call on a name
// in it is refused with 5 (access denied), so no name there looks free, and
// nothing is made in it.
TEST_F(HostLinksTest, UnreadableDirectoryIsAnError) {
    MakeDir("FONTS/LOCKED");
    WriteFile("FONTS/LOCKED/OLD.TXT", "old");
    chmod(HostPath("FONTS/LOCKED").c_str(), 0300);
    uint16_t handle;
    uint8_t attr;
    DosFoundEntry entry;
    struct Case {
        const char* what;
        std::function<uint16_t()> call;
    } cases[] = {
        {"search", [&] { return DosFindFirst("LOCKED\\*.*", 0, &entry); }},
        {"attributes", [&] { return DosGetAttributes("LOCKED\\WIN.S00", &attr); }},
        {"open", [&] { return DosOpenForReading("LOCKED\\OLD.TXT", &handle); }},
        {"create", [&] { return DosCreateNew("LOCKED\\WIN.S00", &handle); }},
        {"make a directory", [&] { return DosMakeDirectory("LOCKED\\SUB"); }},
        {"rename into it", [&] { return DosRename("NTEXTMON.TTF", "LOCKED\\X.TTF"); }},
        {"delete", [&] { return DosDelete("LOCKED\\OLD.TXT"); }},
        {"a directory below it", [&] { return DosCreateNew("LOCKED\\SUB\\X.TXT", &handle); }},
    };
    {
        WithoutReadOverride lowered;
        for (const Case& c : cases) EXPECT_EQ(c.call(), DosErrorAccessDenied) << c.what;
    }
    chmod(HostPath("FONTS/LOCKED").c_str(), 0700);
    EXPECT_EQ(Tree(HostPath("FONTS/LOCKED")), (std::map<std::string, std::string>{{"OLD.TXT", "old"}}));
    EXPECT_EQ(ReadFile("FONTS/NTEXTMON.TTF"), "font bytes");
}

}  // namespace
