// backup_copy.cpp: backup naming, line-by-line and byte-for-byte copies.
#include "text/backup_copy.h"

#include "platform/platform.h"
#include "text/file_location.h"
#include "text/run_error.h"
#include "text/text_file.h"

const int16_t BackupNumbers = 100;
const uint16_t CopyBlockSize = 8192;

static uint8_t CopyBlock[CopyBlockSize];

ShortText BackupName(const ShortText& path, int16_t n) {
    ShortText name = path;
    DropThroughLast(name, '\\');
    CutFromLast(name, '.');
    AppendChars(name, ".S");
    AppendText(name, ZeroPadded(n, 2));
    return name;
}

ShortText NextBackupName(const ShortText& path) {
    for (int16_t n = 0; n < BackupNumbers; n++) {
        ShortText name = BackupName(path, n);
        if (!FileExists(name)) return name;
    }
    return TextOf("");
}

void CopyTextFile(const ShortText& source, const ShortText& target) {
    static TextFile from, to;
    OpenTextForReading(from, source);
    CreateTextFile(to, target);
    ShortText line;
    while (!TextAtEnd(from)) {
        ReadTextLine(from, line);
        CopyLineWhole(from, line, to);
    }
    CloseTextFile(from);
    CloseTextFile(to);
}

// True when both names expand to the same full path.
static bool SameFile(const char* a, const char* b) {
    char fullA[DosNameCapacity], fullB[DosNameCapacity];
    if (DosExpandPath(a, fullA) != 0 || DosExpandPath(b, fullB) != 0) return false;
    for (uint16_t i = 0;; i++) {
        if (fullA[i] != fullB[i]) return false;
        if (fullA[i] == 0) return true;
    }
}

void CopyFile(const ShortText& source, const ShortText& target) {
    CheckPendingError();
    DosNameChars from = AsDosName(source), to = AsDosName(target);
    if (SameFile(from.Chars, to.Chars)) return;
    uint16_t in, out, done, written;
    uint16_t error = DosOpenForReading(from.Chars, &in);
    if (error) RunTimeError(error, "CopyFile");
    error = DosCreate(to.Chars, &out);
    if (error) RunTimeError(error, "CopyFile");
    do {
        error = DosRead(in, CopyBlock, CopyBlockSize, &done);
        if (error) RunTimeError(error, "CopyFile");
        if (done == 0) break;
        error = DosWrite(out, CopyBlock, done, &written);
        if (error) RunTimeError(error, "CopyFile");
        if (written != done) RunTimeError(ErrorDiskWrite, "CopyFile");
    } while (done == CopyBlockSize);
    error = DosClose(in);
    if (!error) error = DosClose(out);
    if (error) RunTimeError(error, "CopyFile");
}
