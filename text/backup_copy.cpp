// backup_copy.cpp: backup naming, line-by-line and byte-for-byte copies.
#include "text/backup_copy.h"

#include "platform/platform.h"
#include "text/file_location.h"
#include "text/run_error.h"
#include "text/temporary_name.h"
#include "text/text_file.h"
#include "text/write_check.h"

const int16_t BackupNumbers = 100;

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
    CopyLinesToEnd(from, to);
    CloseTextFile(from);
    CloseTextFile(to);
    TemporaryFileClosed();
    EndOnError(CheckWrittenFile(targetName.Chars, to.Written), "CopyTextFile");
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

static bool SameChars(const char* a, const char* b, uint16_t count) {
    for (uint16_t i = 0; i < count; i++)
        if (a[i] != b[i]) return false;
    return true;
}

// The length of a name's directory part, through its last separator or its
// drive's colon.
static uint16_t DirectoryLength(const char* name) {
    uint16_t keep = 0;
    for (uint16_t i = 0; name[i]; i++)
        if (name[i] == '\\' || name[i] == '/' || name[i] == ':') keep = (uint16_t)(i + 1);
    return keep;
}

// The directory parts of the last two names compared that ended in the same
// plain file name, and whether they were the same file. Two names that end in
// the same plain name (no wildcard, not "." or "..") are the same file exactly
// when their directories are, so the next pair from the same two directories
// needs no expansion (the copies of a run all go from one directory to another).
static char KnownFrom[DosNameCapacity], KnownTo[DosNameCapacity];
static bool KnownSame, Known;

// True when both names expand to the same full path.
static bool SameFile(const char* a, const char* b) {
    uint16_t dirA = DirectoryLength(a), dirB = DirectoryLength(b), n = 0;
    for (; a[dirA + n] != 0 && a[dirA + n] == b[dirB + n]; n++)
        if (a[dirA + n] == '*' || a[dirA + n] == '?') break;
    bool plain = n > 0 && a[dirA] != '.' && a[dirA + n] == 0 && b[dirB + n] == 0;
    if (plain && Known && KnownFrom[dirA] == 0 && KnownTo[dirB] == 0 &&
        SameChars(KnownFrom, a, dirA) && SameChars(KnownTo, b, dirB))
        return KnownSame;
    char fullA[DosNameCapacity], fullB[DosNameCapacity];
    if (DosExpandPath(a, fullA) != 0 || DosExpandPath(b, fullB) != 0) return false;
    uint16_t i = 0;
    while (fullA[i] == fullB[i] && fullA[i] != 0) i++;
    bool same = fullA[i] == fullB[i];
    Known = plain;
    if (plain) {
        KnownSame = same;
        for (i = 0; i < dirA; i++) KnownFrom[i] = a[i];
        KnownFrom[dirA] = 0;
        for (i = 0; i < dirB; i++) KnownTo[i] = b[i];
        KnownTo[dirB] = 0;
    }
    return same;
}

const uint16_t NotInBuffer = 0xFFFF;

// Compares the file open as `out` with its source block by block: the source read
// again from `in`, or held whole in the copy buffer (`done` bytes of it).
static uint16_t CompareBlocks(uint16_t in, uint16_t out, bool reread, uint16_t done) {
    uint16_t size = DosCopyBufferSize(), got, error;
    for (;;) {
        if (reread && (error = DosReadCopyBuffer(in, size, &done)) != 0) return error;
        if ((error = DosReadCheckBuffer(out, size, &got)) != 0) return error;
        if (got != done || !DosCheckBufferMatches(done)) return ErrorDiskWrite;
        if (done < size) return 0;
        if (!reread) done = 0;  // a source held whole: the copy must end here too
    }
}

// Reads the copy `to` back and compares it with its source `from`: 0 when they
// agree, 101 when they differ, or the DOS error of an open or a read. A source of
// at most one block is still in the copy buffer (`held` bytes) and is not read again.
static uint16_t CheckCopy(const char* from, const char* to, uint16_t held) {
    bool reread = held == NotInBuffer;
    uint16_t in = 0, out, error;
    if (reread && (error = DosOpenForReading(from, &in)) != 0) return error;
    error = DosOpenForReading(to, &out);
    if (!error) {
        error = CompareBlocks(in, out, reread, held);
        DosClose(out);
    }
    if (reread) DosClose(in);
    return error;
}

void CopyFile(const ShortText& source, const ShortText& target) {
    CheckPendingError();
    DosNameChars from = AsDosName(source), to = AsDosName(target);
    if (SameFile(from.Chars, to.Chars)) return;
    uint16_t in, out, done, written;
    EndOnError(DosOpenForReading(from.Chars, &in), "CopyFile");
    EndOnError(DosCreate(to.Chars, &out), "CopyFile");
    RegisterTemporaryFile(out, to.Chars);  // a copy cut short is removed
    uint16_t blockSize = DosCopyBufferSize(), blocks = 0, held = 0;
    do {
        EndOnError(DosReadCopyBuffer(in, blockSize, &done), "CopyFile");
        if (done == 0) break;
        blocks++;
        held = done;
        EndOnError(DosWriteCopyBuffer(out, done, &written), "CopyFile");
        if (written != done) RunTimeError(ErrorDiskWrite, "CopyFile");
    } while (done == blockSize);
    EndOnError(DosClose(in), "CopyFile");
    if (!DosCloseCommits()) EndOnError(DosCommit(out), "CopyFile");
    TemporaryFileClosed();
    EndOnError(DosClose(out), "CopyFile");
    EndOnError(CheckCopy(from.Chars, to.Chars, blocks <= 1 ? held : NotInBuffer), "CopyFile");
    ForgetTemporaryFile();
}
