// image_errors_test.cpp: the DOS errors of a change on an image drive, through
// platform.h. What DOS refuses is 5 (2 for a directory without a free entry); an
// mtools command that fails, or that says anything on standard error even when it
// ends with 0, is a failed write, 101. Each failing command is a stand-in put first
// on the PATH: it fails its change and passes every listing to the real command.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

#include "platform/host/host_setup.h"
#include "platform/platform.h"

namespace {

void Shell(const std::string& command) { ASSERT_EQ(system(command.c_str()), 0) << command; }

uint16_t WriteAndClose(const char* name) {
    uint16_t handle, done;
    if (uint16_t error = DosOpenForWriting(name, &handle)) return error;
    DosWrite(handle, "more", 4, &done);
    return DosClose(handle);
}

uint16_t CreateFile(const char* name) {
    uint16_t handle;
    uint16_t error = DosCreateNew(name, &handle);
    if (!error) DosClose(handle);
    return error;
}

struct Case {
    const char* What;
    const char* Command;  // the mtools command that fails ("" for none)
    const char* Words;    // what it says on standard error
    int Status;           // and its exit status
    std::function<uint16_t()> Call;
    uint16_t Error;
};

// A case shows as its words, in test names and failures.
void PrintTo(const Case& c, std::ostream* out) { *out << c.What; }

// A floppy image as A: with FILE.TXT, a read-only RO.TXT and an empty directory DIR.
class ImageErrorsTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qorval-image-errors-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Folder = pattern;
        std::string image = Folder + "/floppy.img", on = " -i " + image + " ";
        std::string m = "MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null ";
        Shell("printf 'text\\r\\n' > " + Folder + "/text");
        Shell("mkfs.fat -C " + image + " 1440 > /dev/null");
        Shell(m + "mcopy" + on + Folder + "/text ::/FILE.TXT");
        Shell(m + "mcopy" + on + Folder + "/text ::/RO.TXT");
        Shell(m + "mattrib" + on + "+r ::/RO.TXT");
        Shell(m + "mmd" + on + "::/DIR");
        const Case& c = GetParam();
        if (*c.Command) {
            // The stand-in: listings (mdir, mattrib -X, mcopy out with -n) go to the
            // real command; a change fails.
            std::string tools = Folder + "/tools", script = tools + "/" + c.Command;
            Shell("mkdir " + tools);
            FILE* f = fopen(script.c_str(), "w");
            ASSERT_NE(f, nullptr);
            fprintf(f, "#!/bin/sh\ncase \"$*\" in *' -X '*|*' -n '*) exec /usr/bin/%s \"$@\" ;; esac\n"
                       "printf '%%s\\n' '%s' >&2\nexit %d\n", c.Command, c.Words, c.Status);
            fclose(f);
            chmod(script.c_str(), 0755);
            SavedPath = getenv("PATH");
            setenv("PATH", (tools + ":" + SavedPath).c_str(), 1);
        }
        HostResetDrives();
        HostRefusal refusal;
        ASSERT_TRUE(HostMapImageDrive('A', image, &refusal)) << refusal.Text;
        ASSERT_TRUE(HostSetCurrentDirectory("A:\\"));
    }
    void TearDown() override {
        HostResetDrives();
        if (!SavedPath.empty()) setenv("PATH", SavedPath.c_str(), 1);
        Shell("rm -rf " + Folder);
    }
    std::string Folder, SavedPath;
};

TEST_P(ImageErrorsTest, ChangeGivesItsError) {
    const Case& c = GetParam();
    EXPECT_EQ(c.Call(), c.Error) << c.What;
}

const Case Cases[] = {
    {"a read-only file deleted", "", "", 0, [] { return DosDelete("A:\\RO.TXT"); }, 5},
    {"a rename onto a name that is taken", "", "", 0,
     [] { return DosRename("A:\\FILE.TXT", "A:\\RO.TXT"); }, 5},
    {"a directory made where a file is", "", "", 0, [] { return DosMakeDirectory("A:\\FILE.TXT"); }, 5},
    {"mdel fails", "mdel", "mdel: I/O error", 1, [] { return DosDelete("A:\\FILE.TXT"); }, 101},
    {"mdel says something and ends with 0", "mdel", "plain_io: Input/output error", 0,
     [] { return DosDelete("A:\\FILE.TXT"); }, 101},
    {"mren fails", "mren", "mren: I/O error", 1,
     [] { return DosRename("A:\\FILE.TXT", "A:\\NEW.TXT"); }, 101},
    {"mmd fails", "mmd", "mmd: I/O error", 1, [] { return DosMakeDirectory("A:\\NEW"); }, 101},
    {"mmd finds no room", "mmd", "Disk full", 1, [] { return DosMakeDirectory("A:\\NEW"); }, 5},
    {"mrd fails", "mrd", "mrd: I/O error", 1, [] { return DosRemoveDirectory("A:\\DIR"); }, 101},
    {"mattrib fails to set a bit", "mattrib", "mattrib: I/O error", 1,
     [] { return DosSetAttributes("A:\\FILE.TXT", DosAttrHidden); }, 101},
    {"mcopy fails to make an entry", "mcopy", "mcopy: I/O error", 1,
     [] { return CreateFile("A:\\NEW.TXT"); }, 101},
    {"mcopy finds no free entry", "mcopy", "No directory slots", 1,
     [] { return CreateFile("A:\\NEW.TXT"); }, 2},
    {"mcopy finds no cluster for a new entry", "mcopy", "Disk full", 1,
     [] { return CreateFile("A:\\NEW.TXT"); }, 5},
    {"mcopy fails to store what was written", "mcopy", "Short write 8704 instead of 18432", 0,
     [] { return WriteAndClose("A:\\FILE.TXT"); }, 101},
};

// Each case named by its words, in letters and digits only.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    bool upper = true;
    for (const char* c = info.param.What; *c; c++) {
        bool alnum = std::isalnum((unsigned char)*c);
        if (alnum) name += upper ? (char)std::toupper((unsigned char)*c) : *c;
        upper = !alnum;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Changes, ImageErrorsTest, ::testing::ValuesIn(Cases), CaseName);

}  // namespace
