// safe_write_test.cpp: numbered backup names in the working directory, the text
// copy that makes a backup, the byte copy of the .TTF files, and what the safe
// write promises of every file the run writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "changes/backup.h"
#include "changes/file_copy.h"
#include "changes/read_back.h"
#include "changes/safe_write.h"
#include "changes/text_writer.h"
#include "tests/unit/unit_support.h"
#include "text/digest.h"

namespace {

ShortText NextBackupName(const ShortText& path) { return ::NextBackupName(path, T("")); }

std::string Backup(const char* stem, int n) {
    return std::string(stem) + ".S" + (char)('0' + n / 10) + (char)('0' + n % 10);
}

class BackupNameTest : public DriveTest {
protected:
    void SetUp() override {
        DriveTest::SetUp();
        WriteFile("WINDOWS/WIN.INI", "[fonts]\r\n");
    }
};

TEST_F(BackupNameTest, FirstFreeNumberInTheWorkingDirectory) {
    struct Case {
        std::vector<int> taken;
        std::string expected;
    } cases[] = {
        {{}, "WIN.S00"},
        {{0, 1}, "WIN.S02"},
        {{1}, "WIN.S00"},  // a gap is filled again
        {{0, 2, 3}, "WIN.S01"},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "WIN.S10"},
    };
    for (const Case& c : cases) {
        for (int n = 0; n < 10; n++) std::filesystem::remove(HostPath("FONTS/" + Backup("WIN", n)));
        for (int n : c.taken) WriteFile("FONTS/" + Backup("WIN", n), "old");
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(S(NextBackupName(T("C:\\WINDOWS\\WIN.INI"))), c.expected);
    }
}

TEST_F(BackupNameTest, OnlyTheWorkingDirectoryCounts) {
    WriteFile("WINDOWS/WIN.S00", "beside WIN.INI");
    EXPECT_EQ(S(NextBackupName(T("C:\\WINDOWS\\WIN.INI"))), "WIN.S00");
    WriteFile("FONTS/NETSCAPE.S00", "another file's backup");
    EXPECT_EQ(S(NextBackupName(T("C:\\WINDOWS\\WIN.INI"))), "WIN.S00");
    WriteFile("FONTS/WIN.S00", "read-only, still taken", true);
    EXPECT_EQ(S(NextBackupName(T("C:\\WINDOWS\\WIN.INI"))), "WIN.S01");
    EXPECT_FALSE(HostExists("FONTS/WIN.S01"));  // the name is only looked for
}

TEST_F(BackupNameTest, BaseNameOfThePath) {
    struct Case {
        std::string path, expected;
    } cases[] = {
        {"C:\\NETSCAPE\\NETSCAPE.INI", "NETSCAPE.S00"},
        {"C:\\NET.SCP\\NETSCAPE.INI", "NETSCAPE.S00"},  // dots of directories go first
        {"C:\\X\\PROFILE", "PROFILE.S00"},
        {"C:\\NET.SCP\\PROFILE", "PROFILE.S00"},
        {"WIN.INI", "WIN.S00"},  // as FindOnPath gives it from the working directory
        {"\\WIN.INI", "WIN.S00"},
        {"c:\\windows\\WIN.INI", "WIN.S00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(S(NextBackupName(T(c.path))), c.expected);
    }
}

// The name NETSCAPE.INI's backup passes over when WIN.INI's backup takes it first.
TEST_F(BackupNameTest, TakenNameIsPassedOver) {
    EXPECT_EQ(S(::NextBackupName(T("C:\\NETSCAPE\\WIN.INI"), T("WIN.S00"))), "WIN.S01");
    EXPECT_EQ(S(::NextBackupName(T("C:\\NETSCAPE\\NETSCAPE.INI"), T("WIN.S00"))), "NETSCAPE.S00");
}

TEST_F(BackupNameTest, AllHundredTaken) {
    for (int n = 0; n < 99; n++) WriteFile("FONTS/" + Backup("WIN", n), "old");
    EXPECT_EQ(S(NextBackupName(T("C:\\WINDOWS\\WIN.INI"))), "WIN.S99");
    WriteFile("FONTS/WIN.S99", "old");
    EXPECT_EQ(S(NextBackupName(T("C:\\WINDOWS\\WIN.INI"))), "");
    EXPECT_EQ(S(NextBackupName(T("C:\\NETSCAPE\\NETSCAPE.INI"))), "NETSCAPE.S00");
}

// Every byte value, 13, 10 and 26 among them, in files around the sizes where
// reads and writes are split into blocks.
std::string FontBytes(size_t size) {
    std::string bytes(size, 0);
    for (size_t i = 0; i < size; i++) bytes[i] = (char)((i * 7 + i / 256) % 256);
    return bytes;
}

class CopyTest : public DriveTest {
protected:
    void SetUp() override {
        DriveTest::SetUp();
        StartSafeWrites();
        StartFileCopies();
    }
};

TEST_F(CopyTest, CopyFileIsExact) {
    MakeDir("WINDOWS/WEBFONTS");
    const size_t block = DosBlockRoom;  // one read into a file block
    for (size_t size : {(size_t)0, (size_t)1, (size_t)3, (size_t)511, (size_t)512, (size_t)513, (size_t)4096,
                        block - 1, block, block + 1, 2 * block, (size_t)65535, (size_t)65536, (size_t)130001}) {
        SCOPED_TRACE(size);
        std::string bytes = FontBytes(size);
        if (size >= 3) bytes.replace(0, 3, "\r\n\x1a");
        WriteFile("FONTS/NTEXTMON.TTF", bytes);
        CopyFile(T("NTEXTMON.TTF"), T("C:\\WINDOWS\\WEBFONTS\\NTEXTMON.TTF"), (uint32_t)bytes.size());
        EXPECT_TRUE(ReadFile("WINDOWS/WEBFONTS/NTEXTMON.TTF") == bytes);
        EXPECT_TRUE(ReadFile("FONTS/NTEXTMON.TTF") == bytes);
    }
}

// A file read back like another that holds its bytes: by the digest where the other
// differs or is gone, so only the file's own bytes decide.
TEST_F(CopyTest, ReadBackLikeAnotherFileFallsBackToTheDigest) {
    std::string bytes = FontBytes(3 * DosBlockRoom + 5);
    Digest expected;
    StartDigest(expected);
    for (size_t at = 0; at < bytes.size(); at += 60000) {
        size_t n = std::min((size_t)60000, bytes.size() - at);
        AddToDigest(expected, (const uint8_t*)bytes.data() + at, (uint16_t)n);
    }
    WriteFile("WINDOWS/WIN.INI", bytes);
    const struct {
        const char* like;  // what the other file holds, or null: not there
        ReadBack found;
    } cases[] = {{"same", ReadBack::Same}, {"other", ReadBack::Same}, {nullptr, ReadBack::Same}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.like ? c.like : "gone");
        std::filesystem::remove(HostPath("FONTS/WIN.S00"));
        if (c.like) WriteFile("FONTS/WIN.S00", std::string(c.like) == "same" ? bytes : FontBytes(bytes.size() - 1));
        uint16_t error = 0;
        EXPECT_EQ(ReadBackLike("C:\\WINDOWS\\WIN.INI", "C:\\FONTS\\WIN.S00", expected, &error), c.found);
        EXPECT_EQ(error, 0);
    }
    WriteFile("WINDOWS/WIN.INI", bytes.substr(1));
    uint16_t error = 0;
    EXPECT_EQ(ReadBackLike("C:\\WINDOWS\\WIN.INI", "C:\\FONTS\\WIN.S00", expected, &error), ReadBack::Differs);
}

TEST_F(CopyTest, CopyFileReplacesALongerTargetAndHasNormalAttributes) {
    WriteFile("FONTS/WEHM.TTF", "new\x1a", true);
    WriteFile("WINDOWS/WEHM.TTF", std::string(5000, 'o'));
    CopyFile(T("WEHM.TTF"), T("C:\\WINDOWS\\WEHM.TTF"), 4);
    EXPECT_EQ(ReadFile("WINDOWS/WEHM.TTF"), "new\x1a");
    EXPECT_FALSE(HostReadOnly("WINDOWS/WEHM.TTF"));
}

// The program run from the font directory itself copies a font onto itself.
TEST_F(CopyTest, CopyFileOntoItselfKeepsTheSource) {
    const std::string bytes = FontBytes(3000);
    WriteFile("FONTS/NTEXTMON.TTF", bytes);
    const char* sameFile[] = {"NTEXTMON.TTF", "ntextmon.ttf", "C:\\FONTS\\NTEXTMON.TTF",
                              "c:\\fonts\\ntextmon.ttf", "C:\\FONTS\\..\\FONTS\\NTEXTMON.TTF",
                              ".\\NTEXTMON.TTF", "\\FONTS\\NTEXTMON.TTF"};
    for (const char* target : sameFile) {
        SCOPED_TRACE(target);
        CopyFile(T("C:\\FONTS\\NTEXTMON.TTF"), T(target), (uint32_t)bytes.size());
        CopyFile(T(target), T("NTEXTMON.TTF"), (uint32_t)bytes.size());
        EXPECT_TRUE(ReadFile("FONTS/NTEXTMON.TTF") == bytes);
    }
}

// Copies of several fonts, in turn between two directories and within one: each
// is copied, or kept as it is when it is its own target.
TEST_F(CopyTest, CopyFileTellsEachPairOfDirectoriesApart) {
    const std::string fonts[] = {"NTEXTMON", "WEHM"};
    for (const std::string& font : fonts) WriteFile("FONTS/" + font + ".TTF", FontBytes(1000) + font);
    const struct {
        const char* directory;
        bool copied;
    } steps[] = {
        {"C:\\WINDOWS\\WEBFONTS\\", true}, {"C:\\FONTS\\", false}, {"", false},
        {"C:\\WINDOWS\\", true},           {"C:\\FONTS\\", false},
    };
    for (const auto& step : steps) {
        for (const std::string& font : fonts) {
            SCOPED_TRACE(std::string(step.directory) + font);
            std::string target = std::string(step.directory) + font + ".TTF";
            std::string hostTarget = std::string(step.directory).substr(step.copied ? 3 : 0);
            for (char& c : hostTarget) c = c == '\\' ? '/' : c;
            if (step.copied) WriteFile(hostTarget + font + ".TTF", "old");
            CopyFile(T((font + ".TTF").c_str()), T(target.c_str()), (uint32_t)(1000 + font.size()));
            EXPECT_TRUE(ReadFile("FONTS/" + font + ".TTF") == FontBytes(1000) + font);
            if (step.copied) {
                EXPECT_TRUE(ReadFile(hostTarget + font + ".TTF") == FontBytes(1000) + font);
            }
        }
    }
}

TEST_F(CopyTest, CopyFileFailuresEndTheRun) {
    WriteFile("FONTS/WEHM.TTF", "font");
    WriteFile("WINDOWS/OLD.TTF", "old");
    WriteFile("WINDOWS/LOCKED.TTF", "locked", true);
    EXPECT_RUN_ERROR(CopyFile(T("MISSING.TTF"), T("C:\\WINDOWS\\OLD.TTF"), 4), 2, "002");
    EXPECT_EQ(ReadFile("WINDOWS/OLD.TTF"), "old");
    EXPECT_RUN_ERROR(CopyFile(T("WEHM.TTF"), T("C:\\NODIR\\WEHM.TTF"), 4), 3, "003");
    EXPECT_RUN_ERROR(CopyFile(T("WEHM.TTF"), T("C:\\WINDOWS\\LOCKED.TTF"), 4), 5, "005");
    EXPECT_EQ(ReadFile("WINDOWS/LOCKED.TTF"), "locked");
    EXPECT_EQ(ReadFile("FONTS/WEHM.TTF"), "font");
}

TEST_F(CopyTest, BackupGivesTheNormalForm) {
    struct Case {
        std::string bytes, copy;
    } cases[] = {
        {"", ""},
        {"\x1a", "\x1a"},
        {"[fonts]\r\nA=B\r\n", "[fonts]\r\nA=B\r\n"},
        {"[fonts]\r\nA=B", "[fonts]\r\nA=B\r\n"},  // the last line gets its line end
        {"a\rb\r", "a\r\nb\r\n"},
        {"a\nb", "a\r\nb\r\n"},  // LF alone ends a line too
        {"\r\n\r\n", "\r\n\r\n"},
        {"a=1\r\n\x1a" "b=2\r\n", "a=1\r\n\x1a" "b=2\r\n"},  // from the Ctrl-Z on as it is
        {"a=1\x1a", "a=1\r\n\x1a"},
        {"a=1\x1a" + std::string(5000, 'z'), "a=1\r\n\x1a" + std::string(5000, 'z')},
        {std::string(1000, 'L') + "\r\nx", std::string(1000, 'L') + "\r\nx\r\n"},
        {std::string("\x80\x99\xff\0\r\n", 6), std::string("\x80\x99\xff\0\r\n", 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes.substr(0, 20)));
        WriteFile("WINDOWS/WIN.INI", c.bytes);
        std::filesystem::remove(HostPath("FONTS/WIN.S00"));
        Save(T("C:\\WINDOWS\\WIN.INI"), T("WIN.S00"));
        EXPECT_EQ(ReadFile("FONTS/WIN.S00"), c.copy);
        EXPECT_EQ(ReadFile("WINDOWS/WIN.INI"), c.bytes);
    }
}

TEST_F(CopyTest, BackupFailuresEndTheRun) {
    WriteFile("WINDOWS/WIN.INI", "[fonts]\r\n");
    WriteFile("FONTS/WIN.S02", "an older backup");
    EXPECT_RUN_ERROR(Save(T("C:\\WINDOWS\\WIN.INI"), T("WIN.S02")), 5, "005");  // never replaced
    EXPECT_EQ(ReadFile("FONTS/WIN.S02"), "an older backup");
    WriteFile("FONTS/WIN.S00", "locked", true);
    EXPECT_RUN_ERROR(Save(T("C:\\WINDOWS\\NONE.INI"), T("WIN.S01")), 2, "002");
    EXPECT_FALSE(HostExists("FONTS/WIN.S01"));
    EXPECT_RUN_ERROR(Save(T("C:\\WINDOWS\\WIN.INI"), T("C:\\NODIR\\WIN.S00")), 3, "003");
    EXPECT_RUN_ERROR(Save(T("C:\\WINDOWS\\WIN.INI"), T("WIN.S00")), 5, "005");
    EXPECT_EQ(ReadFile("FONTS/WIN.S00"), "locked");
    EXPECT_EQ(ReadFile("WINDOWS/WIN.INI"), "[fonts]\r\n");
}

// Host names in the drive folder, but the program's own temporary files.
std::vector<std::string> Leftovers(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("QORVAL.", 0) == 0) names.push_back(name);
    }
    return names;
}

// A target that is there already is never opened or emptied: the new file is
// written beside it and takes its place, so another name of the same file (a
// hard link) keeps the old bytes, and a new target is written under its own name.
TEST_F(CopyTest, AnExistingTargetIsReplacedNeverEmptied) {
    WriteFile("FONTS/WEHAD.TTF", "the font");
    MakeDir("WINDOWS/WEBFONTS");
    WriteFile("WINDOWS/WEBFONTS/OTHER.TTF", "another file");
    ASSERT_EQ(link(HostPath("WINDOWS/WEBFONTS/OTHER.TTF").c_str(),
                   HostPath("WINDOWS/WEBFONTS/WEHAD.TTF").c_str()), 0);
    CopyFile(T("WEHAD.TTF"), T("C:\\WINDOWS\\WEBFONTS\\WEHAD.TTF"), 8);
    EXPECT_EQ(ReadFile("WINDOWS/WEBFONTS/WEHAD.TTF"), "the font");
    EXPECT_EQ(ReadFile("WINDOWS/WEBFONTS/OTHER.TTF"), "another file");

    // The font directory's WEHAD.TTF is a second name of the source itself.
    ASSERT_EQ(unlink(HostPath("WINDOWS/WEBFONTS/WEHAD.TTF").c_str()), 0);
    ASSERT_EQ(link(HostPath("FONTS/WEHAD.TTF").c_str(), HostPath("WINDOWS/WEBFONTS/WEHAD.TTF").c_str()), 0);
    CopyFile(T("WEHAD.TTF"), T("C:\\WINDOWS\\WEBFONTS\\WEHAD.TTF"), 8);
    EXPECT_EQ(ReadFile("WINDOWS/WEBFONTS/WEHAD.TTF"), "the font");
    EXPECT_EQ(ReadFile("FONTS/WEHAD.TTF"), "the font");

    // A text file written in place of an existing one.
    WriteFile("WINDOWS/WIN.INI", "[fonts]\r\n");
    ASSERT_EQ(link(HostPath("WINDOWS/WIN.INI").c_str(), HostPath("WINDOWS/WIN.LNK").c_str()), 0);
    ShortText winIni = T("C:\\WINDOWS\\WIN.INI");
    SafeFile& file = BeginSafeFile(winIni, SafeWriteRule::ReplaceExisting, "Open", "Write");
    EXPECT_EQ(S(file.Written), "C:\\WINDOWS\\QORVAL.$$$");
    WriteTextLine(file, T("[new]"));
    FinishSafeFile(file);
    EXPECT_EQ(ReadFile("WINDOWS/WIN.INI"), "[new]\r\n");
    EXPECT_EQ(ReadFile("WINDOWS/WIN.LNK"), "[fonts]\r\n");
    EXPECT_EQ(Leftovers(HostPath("WINDOWS")), std::vector<std::string>());
    EXPECT_EQ(Leftovers(HostPath("WINDOWS/WEBFONTS")), std::vector<std::string>());
}

TEST_F(CopyTest, WhereTheBytesGoByTheRule) {
    WriteFile("WINDOWS/OLD.FOT", "old");
    struct Case {
        const char* target;
        SafeWriteRule rule;
        const char* written;
    } cases[] = {
        {"C:\\WINDOWS\\NEW.FOT", SafeWriteRule::InPlaceWhenNew, "C:\\WINDOWS\\NEW.FOT"},
        {"C:\\WINDOWS\\OLD.FOT", SafeWriteRule::InPlaceWhenNew, "C:\\WINDOWS\\QORVAL.$$$"},
        {"WIN.S00", SafeWriteRule::NewName, "QORVAL.$$$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        ShortText target = T(c.target);
        SafeFile& file = BeginSafeFile(target, c.rule, "Open", "Write");
        EXPECT_EQ(S(file.Written), c.written);
        WriteTextLine(file, T("new"));
        FinishSafeFile(file);
    }
    EXPECT_EQ(ReadFile("WINDOWS/NEW.FOT"), "new\r\n");
    EXPECT_EQ(ReadFile("WINDOWS/OLD.FOT"), "new\r\n");
    EXPECT_EQ(ReadFile("FONTS/WIN.S00"), "new\r\n");
    EXPECT_RUN_ERROR(BeginSafeFile(T("C:\\WINDOWS\\NONE.INI"), SafeWriteRule::ReplaceExisting, "Open", "Write"),
                     2, "002");
}

}  // namespace
