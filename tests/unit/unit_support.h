// unit_support.h: what the unit tests share: ShortText from and to std::string,
// and a stand-in DOS drive C: on a fresh host directory for every test.
#ifndef QORVAL_UNIT_SUPPORT_H
#define QORVAL_UNIT_SUPPORT_H

#include <gtest/gtest.h>

#include <string>

#include "text/short_text.h"

// A ShortText holding the bytes of `s` (cut at 255, as every ShortText is).
ShortText T(const std::string& s);
// The bytes of a ShortText.
std::string S(const ShortText& t);
std::string S(const char* t);

// Drive C: mapped to a new temporary directory that holds C:\FONTS, the
// working directory; PATH unset. Files are named by their path below the
// drive's root with "/" between the parts, e.g. "WINDOWS/WIN.INI".
class DriveTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string HostPath(const std::string& relative) const;
    void MakeDir(const std::string& relative) const;
    void WriteFile(const std::string& relative, const std::string& bytes,
                   bool readOnly = false) const;
    std::string ReadFile(const std::string& relative) const;
    bool HostExists(const std::string& relative) const;
    bool HostReadOnly(const std::string& relative) const;

    std::string Root;
};

// Runs `statement` in a death-test child with the console going to standard
// error, so that the run-time error line can be matched there.
#define EXPECT_RUN_ERROR(statement, code, place)                                  \
    EXPECT_EXIT(                                                                  \
        {                                                                         \
            RouteConsoleToStderr();                                               \
            statement;                                                            \
        },                                                                        \
        ::testing::ExitedWithCode(code), "Runtime error " place " at [^\r\n]+\\.\r\n")

void RouteConsoleToStderr();

// `text` as a regular expression that matches it literally.
std::string Literally(const std::string& text);

// Saves the text file `path` as `backupName` (SaveBackup), the names kept for it;
// what it read and wrote.
struct SavedFile;
const SavedFile& Save(const ShortText& path, const ShortText& backupName);

#endif
