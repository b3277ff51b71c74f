// image_names_test.cpp: a drive on a FAT image made the way Windows 95 and Linux
// make them (long names beside the 8.3 ones, short names stored with lower-case
// flags, a volume label) shows DOS's view: the 8.3 names in upper case, the
// volume's own attributes, no label, and changes that leave the long names whole.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/host_setup.h"
#include "platform/platform.h"

namespace {

// Runs a shell command; the test fails when it does.
void Shell(const std::string& command) { ASSERT_EQ(system(command.c_str()), 0) << command; }

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char block[4096];
        size_t n;
        while ((n = fread(block, 1, sizeof block, pipe)) > 0) out.append(block, n);
        pclose(pipe);
    }
    return out;
}

// A 1.44 MB floppy image as drive A:, its entries made by mtools with long names
// allowed: LONGFI~1.TXT ("Long File Name.txt"), LOWER.TXT (stored with the
// lower-case flag), PROGRA~1 ("Program Files", a directory), a hidden file, a
// read-only system file and a volume label.
class ImageNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qorval-image-names-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Folder = pattern;
        Image = Folder + "/floppy.img";
        std::string text = Folder + "/text";
        std::string m = "MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null ";
        std::string on = " -i " + Image + " ";
        Shell("printf 'long\\r\\n' > " + text);
        Shell("mkfs.fat -C -n VOLUME " + Image + " 1440 > /dev/null");
        Shell(m + "mcopy" + on + text + " '::/Long File Name.txt'");
        Shell(m + "mcopy" + on + text + " ::/lower.txt");
        Shell(m + "mmd" + on + " '::/Program Files'");
        Shell(m + "mcopy" + on + text + " ::/HIDDEN.TXT");
        Shell(m + "mattrib" + on + "+h ::/HIDDEN.TXT");
        Shell(m + "mcopy" + on + text + " ::/SYSTEM.SYS");
        Shell(m + "mattrib" + on + "+s +r ::/SYSTEM.SYS");
        HostResetDrives();
        HostRefusal refusal;
        ASSERT_TRUE(HostMapImageDrive('A', Image, &refusal)) << refusal.Text;
        ASSERT_TRUE(HostSetCurrentDirectory("A:\\"));
    }
    void TearDown() override {
        HostResetDrives();
        Shell("rm -rf " + Folder);
    }

    // The entries a search finds, "NAME(attributes in hex)" in the directory's order.
    static std::string Search(const char* pattern, uint8_t mask) {
        DosFoundEntry entry;
        std::string found;
        for (uint16_t e = DosFindFirst(pattern, mask, &entry); e == 0; e = DosFindNext(&entry)) {
            char attr[8];
            std::snprintf(attr, sizeof attr, "(%02X)", entry.Attr);
            found += (found.empty() ? "" : " ") + std::string(entry.Name) + attr;
        }
        return found;
    }

    std::string Folder, Image;
};

TEST_F(ImageNamesTest, SearchShowsTheShortNamesAndTheVolumesOwnAttributes) {
    struct Case {
        const char* pattern;
        uint8_t mask;
        const char* found;
    };
    const Case cases[] = {
        {"A:\\*.*", 0x00, "LONGFI~1.TXT(20) LOWER.TXT(20)"},
        {"A:\\*.*", 0x10, "LONGFI~1.TXT(20) LOWER.TXT(20) PROGRA~1(10)"},
        {"A:\\*.*", 0x02, "LONGFI~1.TXT(20) LOWER.TXT(20) HIDDEN.TXT(22)"},
        {"A:\\*.*", 0x16, "LONGFI~1.TXT(20) LOWER.TXT(20) PROGRA~1(10) HIDDEN.TXT(22) SYSTEM.SYS(25)"},
        {"A:\\L*.TXT", 0x16, "LONGFI~1.TXT(20) LOWER.TXT(20)"},
        {"a:\\progra~1\\*.*", 0x10, ".(10) ..(10)"},
        {"A:\\VOLUME", 0x3F, ""},
        {"A:\\NOSUCH\\*.*", 0x10, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Search(c.pattern, c.mask), c.found) << c.pattern;
}

TEST_F(ImageNamesTest, FilesAreReachedByTheirShortNames) {
    uint16_t handle, done;
    char bytes[16] = {0};
    ASSERT_EQ(DosOpenForReading("A:\\longfi~1.txt", &handle), 0);
    EXPECT_EQ(DosRead(handle, bytes, sizeof bytes, &done), 0);
    EXPECT_EQ(std::string(bytes, done), "long\r\n");
    EXPECT_EQ(DosClose(handle), 0);
    uint8_t attr;
    EXPECT_EQ(DosGetAttributes("A:\\LOWER.TXT", &attr), 0);
    EXPECT_EQ(attr, 0x20);
    EXPECT_EQ(DosGetAttributes("A:\\Long File Name.txt", &attr), DosErrorFileNotFound);
    EXPECT_EQ(DosDelete("A:\\SYSTEM.SYS"), DosErrorAccessDenied);  // read-only
}

TEST_F(ImageNamesTest, ChangesLeaveTheLongNamesWholeAndTheVolumeClean) {
    uint16_t handle, done;
    ASSERT_EQ(DosCreateNew("A:\\PROGRA~1\\NEW.TXT", &handle), 0);
    EXPECT_EQ(DosWrite(handle, "new", 3, &done), 0);
    EXPECT_EQ(done, 3);
    EXPECT_EQ(DosClose(handle), 0);
    EXPECT_EQ(DosRename("A:\\LOWER.TXT", "A:\\PROGRA~1\\MOVED.TXT"), 0);
    EXPECT_EQ(DosDelete("A:\\HIDDEN.TXT"), 0);
    EXPECT_EQ(Search("A:\\PROGRA~1\\*.*", 0x10), ".(10) ..(10) NEW.TXT(20) MOVED.TXT(20)");
    std::string listing = Output("MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null mdir -/ -i " + Image);
    EXPECT_NE(listing.find("Long File Name.txt"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Program Files"), std::string::npos) << listing;
    std::string check = Output("fsck.fat -n " + Image + " 2>&1; echo status $?");
    EXPECT_NE(check.find("status 0"), std::string::npos) << check;
}

// mdir writes an hour below 10 with a space before it (" 7:05"): every hour of the
// day must still give the entry its packed DOS date and time.
TEST_F(ImageNamesTest, EntryTimesAsDosPacksThem) {
    struct Case {
        const char* name;
        const char* stamp;  // local time, whole minutes: mdir shows no seconds
        int year, month, day, hour, minute;
    };
    const Case cases[] = {
        {"MIDNIGHT.TXT", "2000-01-01 00:00", 2000, 1, 1, 0, 0},
        {"EARLY.TXT", "1999-04-03 07:05", 1999, 4, 3, 7, 5},
        {"LATE.TXT", "2026-12-20 23:59", 2026, 12, 20, 23, 59},
    };
    std::string m = "MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null ";
    for (const Case& c : cases) {
        std::string file = Folder + "/" + c.name;
        Shell("printf x > " + file + " && touch -d '" + c.stamp + "' " + file);
        Shell(m + "mcopy -m -i " + Image + " " + file + " ::/" + c.name);
    }
    HostRefusal refusal;
    ASSERT_TRUE(HostMapImageDrive('A', Image, &refusal)) << refusal.Text;  // a fresh listing
    for (const Case& c : cases) {
        DosFoundEntry entry;
        ASSERT_EQ(DosFindFirst((std::string("A:\\") + c.name).c_str(), 0, &entry), 0) << c.name;
        uint32_t date = (uint32_t)((c.year - 1980) << 9 | c.month << 5 | c.day);
        uint32_t time = (uint32_t)(c.hour << 11 | c.minute << 5);
        EXPECT_EQ(entry.Time, date << 16 | time) << c.name;
    }
}

}  // namespace
