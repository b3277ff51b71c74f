// unit_support.cpp: ShortText conversions and the temporary drive of DriveTest.
#include "tests/unit/unit_support.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "changes/backup.h"
#include "platform/host/host_setup.h"

ShortText T(const std::string& s) {
    ShortText t;
    std::memset(&t, 0, sizeof t);
    t.Length = (uint8_t)(s.size() < ShortTextCapacity ? s.size() : ShortTextCapacity);
    std::memcpy(t.Chars, s.data(), t.Length);
    return t;
}

std::string S(const ShortText& t) { return std::string((const char*)t.Chars, t.Length); }
std::string S(const char* t) { return std::string(t); }

void RouteConsoleToStderr() {
    HostCaptureConsole(nullptr);
    HostCaptureErrors(nullptr);
    dup2(2, 1);
}

void DriveTest::SetUp() {
    char pattern[] = "/tmp/qorval-unit-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Root = pattern;
    HostResetDrives();
    HostResetMemory();  // the heap as a run finds it (the listing's room, once taken, stays)
    ASSERT_TRUE(HostMapDrive('C', Root));
    MakeDir("FONTS");
    ASSERT_TRUE(HostSetCurrentDirectory("C:\\FONTS"));
    HostSetPathVariable("", false);
}

void DriveTest::TearDown() {
    HostCaptureConsole(nullptr);
    HostResetDrives();
    std::error_code ignored;
    std::filesystem::remove_all(Root, ignored);
}

std::string DriveTest::HostPath(const std::string& relative) const {
    return relative.empty() ? Root : Root + "/" + relative;
}

void DriveTest::MakeDir(const std::string& relative) const {
    std::filesystem::create_directories(HostPath(relative));
}

void DriveTest::WriteFile(const std::string& relative, const std::string& bytes,
                          bool readOnly) const {
    std::string path = HostPath(relative);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    chmod(path.c_str(), 0644);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    out.close();
    if (readOnly) chmod(path.c_str(), 0444);
}

std::string DriveTest::ReadFile(const std::string& relative) const {
    std::ifstream in(HostPath(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool DriveTest::HostExists(const std::string& relative) const {
    return std::filesystem::exists(HostPath(relative));
}

bool DriveTest::HostReadOnly(const std::string& relative) const {
    struct stat st;
    return stat(HostPath(relative).c_str(), &st) == 0 && !(st.st_mode & S_IWUSR);
}

const SavedFile& Save(const ShortText& path, const ShortText& backupName) {
    static ShortText savedPath, savedBackupName;
    static SavedFile saved;
    savedPath = path;
    savedBackupName = backupName;
    SaveBackup(saved, savedPath, savedBackupName);
    return saved;
}

std::string Literally(const std::string& text) {
    std::string pattern;
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
        pattern += c;
    }
    return pattern;
}
