// run_support.h: what the tests of the installation phases share: a temporary
// drive with the program-wide values of a run reset, the console collected, and
// the catalogue flags set from a short picture.
#ifndef QORVAL_RUN_SUPPORT_H
#define QORVAL_RUN_SUPPORT_H

#include <string>

#include "tests/unit/unit_support.h"
#include "text/text_file.h"

// Drive C: as in DriveTest, the catalogue filled, every run flag false, every
// path empty, NetscapeFontPair 0, the console collected in Console and the words
// on standard error in Errors.
class RunTest : public DriveTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // One character per catalogue row 1 to 6: 'F' Found, 'I' Installed, '-' neither.
    static void SetRows(const std::string& rows);
    // The same picture of the catalogue as it stands.
    static std::string Rows();

    std::string Console;
    std::string Errors;
};

void CloseIfOpen(TextFile& file);

// `count` bytes that stand for a font file, different for every `seed`.
std::string FontFileBytes(size_t count, int seed);

#endif
