// backup_copy.cpp: backup naming, line-by-line and byte-for-byte copies.
#include "text/backup_copy.h"

#include "platform/platform.h"
#include "text/file_location.h"
#include "text/run_error.h"
#include "text/temporary_name.h"
#include "text/text_file.h"
#include "text/write_check.h"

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

ShortText NextBackupNameBeside(const ShortText& path, const ShortText& claimed) {
    for (int16_t n = 0; n < BackupNumbers; n++) {
        ShortText name = BackupName(path, n);
        if (!SameText(name, claimed) && !FileExists(name)) return name;
    }
    return TextOf("");
}

ShortText NextBackupName(const ShortText& path) { return NextBackupNameBeside(path, TextOf("")); }

// Ends the run with `error`, unless it is 0.
static void EndOnError(uint16_t error, const char* place) {
    if (error) RunTimeError(error, place);
}

void CopyTextFile(const ShortText& source, const ShortText& target) {
    static TextFile from, to;
    OpenTextForReading(from, source);
    CreateTextFile(to, target);
    DosNameChars targetName = AsDosName(target);
    RegisterTemporaryFile(to.Handle, targetName.Chars);
    ShortText line;
    while (!TextAtEnd(from)) {
        ReadTextLine(from, line);
        CopyLineWhole(from, line, to);
    }
    CloseTextFile(from);
    CloseTextFile(to);
    TemporaryFileClosed();
    EndOnError(CheckWrittenFile(targetName.Chars, to.Written, to.Block, TextBlockSize),
               "CopyTextFile");
    ForgetTemporaryFile();
}

void SaveBackup(const ShortText& source, const ShortText& backupName) {
    ShortText temporary = FreeTemporaryName(DirectoryPart(backupName));
    CopyTextFile(source, temporary);
    DosNameChars temporaryName = AsDosName(temporary);
    uint16_t error = DosRename(temporaryName.Chars, AsDosName(backupName).Chars);
    if (error) DosDelete(temporaryName.Chars);
    EndOnError(error, "SaveBackup");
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
    EndOnError(DosOpenForReading(from.Chars, &in), "CopyFile");
    EndOnError(DosCreate(to.Chars, &out), "CopyFile");
    RegisterTemporaryFile(out, to.Chars);  // a copy cut short is removed
    WriteDigest digest;
    StartDigest(digest);
    do {
        EndOnError(DosRead(in, CopyBlock, CopyBlockSize, &done), "CopyFile");
        if (done == 0) break;
        EndOnError(DosWrite(out, CopyBlock, done, &written), "CopyFile");
        if (written != done) RunTimeError(ErrorDiskWrite, "CopyFile");
        AddToDigest(digest, CopyBlock, done);
    } while (done == CopyBlockSize);
    EndOnError(DosClose(in), "CopyFile");
    EndOnError(DosCommit(out), "CopyFile");
    TemporaryFileClosed();
    EndOnError(DosClose(out), "CopyFile");
    EndOnError(CheckWrittenFile(to.Chars, digest, CopyBlock, CopyBlockSize), "CopyFile");
    ForgetTemporaryFile();
}
