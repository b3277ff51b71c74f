// host_listing_test.cpp: the kept directory listings of the host edition. A
// directory is read once; what the program itself then does to it (create,
// write, delete, rename of files and directories, make directory) shows in every
// later search exactly as a fresh reading of the host folder would.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/host_setup.h"
#include "platform/platform.h"
#include "tests/unit/unit_support.h"

namespace fs = std::filesystem;

namespace {

class HostListingTest : public DriveTest {
protected:
    void SetUp() override {
        DriveTest::SetUp();
        MakeDir("FONTS/SUB");
        WriteFile("FONTS/NTEXTMON.TTF", "font bytes");
        HostKeepListings(true);
    }
    void TearDown() override {
        HostKeepListings(false);
        DriveTest::TearDown();
    }

    // What a search of a DOS directory reports: "NAME size" for each entry.
    static std::string Searched(const std::string& dosDirectory) {
        std::string pattern = dosDirectory + "\\*.*", seen;
        DosFoundEntry e;
        for (uint16_t r = DosFindFirst(pattern.c_str(), DosAttrDirectory, &e); r == 0;
             r = DosFindNext(&e))
            if (e.Name[0] != '.') seen += std::string(e.Name) + " " + std::to_string(e.Size) + "\n";
        return seen;
    }
    // The same read straight from the host folder, in the same order.
    std::string OnHost(const std::string& relative) const {
        std::vector<std::string> names;
        if (fs::is_directory(HostPath(relative)))
            for (const auto& e : fs::directory_iterator(HostPath(relative)))
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        std::string seen;
        for (const std::string& n : names) {
            fs::path p = HostPath(relative + "/" + n);
            seen += n + " " + std::to_string(fs::is_directory(p) ? 0 : fs::file_size(p)) + "\n";
        }
        return seen;
    }

    // Opened for writing, cut at its start by a write of no bytes.
    static void Empty(const char* name) {
        uint16_t handle, done;
        ASSERT_EQ(DosOpenForWriting(name, &handle), 0) << name;
        ASSERT_EQ(DosWrite(handle, "", 0, &done), 0);
        ASSERT_EQ(DosClose(handle), 0);
    }

    static void Create(const char* name, const std::string& bytes) {
        uint16_t handle, done;
        ASSERT_EQ(DosCreateNew(name, &handle), 0) << name;
        ASSERT_EQ(DosWrite(handle, bytes.data(), (uint16_t)bytes.size(), &done), 0);
        ASSERT_EQ(DosClose(handle), 0);
    }
};

TEST_F(HostListingTest, ChangesOfTheProgramShowInEverySearch) {
    const char* directories[] = {"FONTS",      "FONTS/SUB",      "FONTS/DIR2", "FONTS/DIR2/IN",
                                 "FONTS/DIR3", "FONTS/DIR3/IN", "FONTS/DIR2.X"};
    struct Step {
        const char* what;
        std::function<void()> act;
    } steps[] = {
        {"nothing yet", [] {}},
        {"a new file, written", [] { Create("NEW.TXT", "12345"); }},
        {"an existing file emptied", [] { Empty("NTEXTMON.TTF"); }},
        {"renamed into another directory",
         [] { EXPECT_EQ(DosRename("NEW.TXT", "SUB\\MOVED.TXT"), 0); }},
        {"deleted", [] { EXPECT_EQ(DosDelete("SUB\\MOVED.TXT"), 0); }},
        {"new directories with files, and one whose name runs on from theirs",
         [] {
             EXPECT_EQ(DosMakeDirectory("DIR2"), 0);
             Create("DIR2\\A.TXT", "abc");
             EXPECT_EQ(DosMakeDirectory("DIR2\\IN"), 0);
             Create("DIR2\\IN\\C.TXT", "cc");
             EXPECT_EQ(DosMakeDirectory("DIR2.X"), 0);
         }},
        {"the directory renamed, new ones under the old names",
         [] {
             EXPECT_EQ(DosRename("DIR2", "DIR3"), 0);
             EXPECT_EQ(DosMakeDirectory("DIR2"), 0);
             EXPECT_EQ(DosMakeDirectory("DIR2\\IN"), 0);
         }},
        {"a file made in the renamed directory", [] { Create("DIR3\\B.TXT", "b"); }},
    };
    for (const Step& step : steps) {
        step.act();
        for (const char* d : directories) {
            std::string dos = d;
            std::replace(dos.begin(), dos.end(), '/', '\\');
            EXPECT_EQ(Searched("C:\\" + dos), OnHost(d)) << "after: " << step.what << ", in " << d;
        }
    }
}

// The listing is kept: a file put in the folder behind the program's back is not
// seen until listings are read afresh.
TEST_F(HostListingTest, ADirectoryIsReadOnce) {
    EXPECT_EQ(Searched("C:\\FONTS"), "NTEXTMON.TTF 10\nSUB 0\n");
    WriteFile("FONTS/LATE.TXT", "x");
    EXPECT_EQ(Searched("C:\\FONTS"), "NTEXTMON.TTF 10\nSUB 0\n");
    HostKeepListings(false);
    EXPECT_EQ(Searched("C:\\FONTS"), "LATE.TXT 1\nNTEXTMON.TTF 10\nSUB 0\n");
}

}  // namespace
