// run_support.cpp: the run-state fixture of the phase tests.
#include "tests/unit/run_support.h"

#include "changes/file_copy.h"
#include "changes/safe_write.h"
#include "model/catalogue.h"
#include "model/run_state.h"
#include "platform/host/host_setup.h"
#include "platform/platform.h"

void CloseIfOpen(TextFile& file) {
    if (file.IsOpen) CloseTextFile(file);
}

void RunTest::SetUp() {
    DriveTest::SetUp();
    FillCatalogue();
    ResetRunValues();
    ForgetTextFiles();
    StartSafeWrites();
    StartFileCopies();
    Console.clear();
    Errors.clear();
    HostCaptureConsole(&Console);
    HostCaptureErrors(&Errors);
}

void RunTest::TearDown() {
    HostCaptureConsole(nullptr);
    HostCaptureErrors(nullptr);
    DriveTest::TearDown();
}

// A font found has the size its directory entry gives, as the scan's listing does.
void RunTest::SetRows(const std::string& rows) {
    for (int row = 1; row <= 6; row++) {
        char c = row <= (int)rows.size() ? rows[row - 1] : '-';
        FontCatalogue[row].Found = c == 'F';
        FontCatalogue[row].Installed = c == 'I';
        DosFoundEntry entry;
        std::string name = std::string(FontCatalogue[row].FileBase) + ".TTF";
        FontCatalogue[row].ListedSize = DosFindFirst(name.c_str(), 0, &entry) == 0 ? entry.Size : 0;
    }
}

std::string RunTest::Rows() {
    std::string rows;
    for (int row = 1; row <= 6; row++)
        rows += FontCatalogue[row].Found ? (FontCatalogue[row].Installed ? '?' : 'F')
                                         : (FontCatalogue[row].Installed ? 'I' : '-');
    return rows;
}

std::string FontFileBytes(size_t count, int seed) {
    std::string bytes(count, 0);
    for (size_t i = 0; i < count; i++) bytes[i] = (char)((i * 13 + (size_t)seed * 71 + i / 251) % 256);
    return bytes;
}
