// file_location_test.cpp: FileExists, ResolveExisting and the walk along PATH for
// WIN.INI, on a stand-in drive C: (and D:) with C:\FONTS as working directory.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/host_setup.h"
#include "tests/unit/unit_support.h"
#include "changes/file_copy.h"
#include "changes/safe_write.h"
#include "text/file_location.h"

namespace {

class FileLocationTest : public DriveTest {
protected:
    void SetUp() override {
        DriveTest::SetUp();
        MakeDir("DOS");
        MakeDir("WINDOWS");
        MakeDir("EMPTY");
        WriteFile("DOS/FORMAT.COM", "x");
        WriteFile("FONTS/NETSCAPE.INI", "[Main]\r\n");
        WriteFile("FONTS/LOCKED.INI", "x", true);
        MakeDir("FONTS/SUB.DIR");
    }
};

TEST_F(FileLocationTest, FileExists) {
    struct Case {
        std::string name;
        bool expected;
    } cases[] = {
        {"NETSCAPE.INI", true},
        {"netscape.ini", true},
        {"C:\\FONTS\\NETSCAPE.INI", true},
        {".\\NETSCAPE.INI", true},
        {"..\\DOS\\FORMAT.COM", true},
        {"\\DOS\\FORMAT.COM", true},
        {"LOCKED.INI", true},  // read-only can still be opened for reading
        {"", false},
        {"MISSING.INI", false},
        {"SUB.DIR", false},  // a directory
        {"C:\\WINDOWS", false},
        {"C:\\NODIR\\WIN.INI", false},
        {"Q:\\WIN.INI", false},  // a drive that is not there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileExists(T(c.name)), c.expected);
    }
}

// A failed existence test or lookup leaves nothing behind that a later file
// operation could trip over.
TEST_F(FileLocationTest, FailedLookupsLeaveNothingBehind) {
    EXPECT_EXIT(
        {
            RouteConsoleToStderr();
            FileExists(T("MISSING.INI"));
            FileExists(T("C:\\NODIR\\X"));
            FileExists(T("SUB.DIR"));
            ResolveExisting(T("MISSING.INI"));
            FindOnPath(T("WIN.INI"));
            CopyFile(T("NETSCAPE.INI"), T("COPY.INI"), 8);  // "[Main]\r\n"
            exit(FileExists(T("COPY.INI")) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(FileLocationTest, ResolveExisting) {
    MakeDir("DATA/SUB");
    WriteFile("DATA/SUB/NS.INI", "x");
    ASSERT_TRUE(HostMapDrive('D', HostPath("DATA")));
    ASSERT_TRUE(HostSetCurrentDirectory("D:\\SUB"));
    ASSERT_TRUE(HostSetCurrentDirectory("C:\\FONTS"));
    struct Case {
        std::string name, expected;
    } cases[] = {
        {"netscape.ini", "C:\\FONTS\\NETSCAPE.INI"},
        {"C:\\FONTS\\NETSCAPE.INI", "C:\\FONTS\\NETSCAPE.INI"},
        {"c:\\fonts\\..\\fonts\\.\\netscape.ini", "C:\\FONTS\\NETSCAPE.INI"},
        {".\\NETSCAPE.INI", "C:\\FONTS\\NETSCAPE.INI"},
        {"\\DOS\\format.com", "C:\\DOS\\FORMAT.COM"},
        {"..\\DOS\\FORMAT.COM", "C:\\DOS\\FORMAT.COM"},
        {"D:NS.INI", "D:\\SUB\\NS.INI"},  // under the current directory of drive D:
        {"d:\\sub\\ns.ini", "D:\\SUB\\NS.INI"},
        {"LOCKED.INI", "C:\\FONTS\\LOCKED.INI"},
        {"MISSING.INI", ""},
        {"SUB.DIR", ""},
        {"C:\\DOS", ""},
        {"C:\\NODIR\\X.INI", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(S(ResolveExisting(T(c.name))), c.expected);
    }
}

class FindOnPathTest : public FileLocationTest {
protected:
    std::string Find(const std::string& path, bool isSet = true) {
        HostSetPathVariable(path, isSet);
        return S(FindOnPath(T("WIN.INI")));
    }
};

TEST_F(FindOnPathTest, EntriesOfPath) {
    WriteFile("WINDOWS/WIN.INI", "[fonts]\r\n");
    EXPECT_EQ(Find("C:\\DOS;C:\\WINDOWS"), "C:\\WINDOWS\\WIN.INI");  // the last entry
    EXPECT_EQ(Find("C:\\WINDOWS\\;C:\\DOS;"), "C:\\WINDOWS\\WIN.INI");
    EXPECT_EQ(Find("c:\\windows"), "c:\\windows\\WIN.INI");  // as PATH writes it
    EXPECT_EQ(Find("C:\\NODIR;C:\\DOS\\FORMAT.COM;;C:\\EMPTY;C:\\WINDOWS"), "C:\\WINDOWS\\WIN.INI");
    EXPECT_EQ(Find("C:\\DOS;..\\WINDOWS"), "..\\WINDOWS\\WIN.INI");
    EXPECT_EQ(Find("C:\\DOS"), "");
}

TEST_F(FindOnPathTest, FirstHitWins) {
    WriteFile("WINDOWS/WIN.INI", "w");
    WriteFile("DOS/WIN.INI", "d");
    WriteFile("WIN.INI", "root");
    WriteFile("FONTS/WIN.INI", "here");
    EXPECT_EQ(Find("C:\\WINDOWS\\;C:\\DOS;"), "C:\\WINDOWS\\WIN.INI");
    EXPECT_EQ(Find("C:\\DOS;C:\\WINDOWS"), "C:\\DOS\\WIN.INI");
    EXPECT_EQ(Find("C:\\;C:\\DOS"), "C:\\WIN.INI");  // C:\ loses its one "\"
    EXPECT_EQ(Find("C:\\EMPTY;C:\\DOS"), "C:\\DOS\\WIN.INI");
    EXPECT_EQ(Find("C:\\EMPTY"), "WIN.INI");  // the working directory comes last
}

// An empty piece of PATH stands for the root of the current drive.
TEST_F(FindOnPathTest, EmptyEntryIsTheRootOfTheCurrentDrive) {
    WriteFile("WIN.INI", "[fonts]\r\n");
    EXPECT_EQ(Find(";C:\\DOS"), "\\WIN.INI");
    EXPECT_EQ(Find("C:\\DOS;;C:\\WINDOWS"), "\\WIN.INI");
    WriteFile("WINDOWS/WIN.INI", "w");
    EXPECT_EQ(Find("C:\\WINDOWS;;C:\\DOS"), "C:\\WINDOWS\\WIN.INI");
}

// Without PATH, or with an empty one, there are no entries: only the bare name
// in the working directory is tried, not the root of the drive.
TEST_F(FindOnPathTest, UnsetOrEmptyPathTriesOnlyTheWorkingDirectory) {
    WriteFile("WIN.INI", "[fonts]\r\n");
    WriteFile("WINDOWS/WIN.INI", "[fonts]\r\n");
    EXPECT_EQ(Find("", false), "");
    EXPECT_EQ(Find("", true), "");
    WriteFile("FONTS/WIN.INI", "[fonts]\r\n");
    EXPECT_EQ(Find("", false), "WIN.INI");
    EXPECT_EQ(Find("", true), "WIN.INI");
}

// PATH is read as one ShortText: an entry past its 255th character is cut there.
TEST_F(FindOnPathTest, PathCutAt255Characters) {
    WriteFile("WINDOWS/WIN.INI", "[fonts]\r\n");
    std::string filler;
    while (filler.size() < 247) filler += "C:\\DOS;";
    filler.resize(247);
    filler.back() = ';';
    ASSERT_EQ(Find(filler + "C:\\WINDOWS"), "");  // only C:\WINDO is left of it
    ASSERT_EQ(Find(filler.substr(0, 240) + ";C:\\WINDOWS"), "C:\\WINDOWS\\WIN.INI");
}

}  // namespace
