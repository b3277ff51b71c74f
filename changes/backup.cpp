// backup.cpp: backup naming and the line-by-line backup copy.
#include "changes/backup.h"

#include "changes/read_back.h"
#include "changes/safe_write.h"
#include "changes/temporary_name.h"
#include "changes/text_writer.h"
#include "text/run_error.h"
#include "text/text_file.h"

const int16_t BackupNumbers = 100;

ShortText BackupName(const ShortText& path, int16_t n) {
    ShortText name = path;
    DropThroughLast(name, '\\');
    CutFromLast(name, '.');
    AppendChars(name, ".S");
    AppendText(name, ZeroPadded(n, 2));
    return name;
}

ShortText NextBackupName(const ShortText& path, const ShortText& taken) {
    for (int16_t n = 0; n < BackupNumbers; n++) {
        ShortText name = BackupName(path, n);
        if (!SameText(name, taken) && NameIsFree(name, "NextBackupName")) return name;
    }
    return TextOf("");
}

// Copies the text of `from` to `to` in normal form. While the text is in normal
// form already it goes a block at a time as it lies, and what is sent is what was
// read: true at the end of the text then. From the first line that is not, `sent`
// is the digest of what was read before it, the lines go in normal form one by
// one, and every byte sent goes into `sent` too.
static bool CopyInNormalForm(TextFile& from, SafeFile& to, Digest& sent) {
    TextRun run = {};  // set by each Run taken (the compiler cannot tell)
    uint8_t last = '\n';  // the last byte sent (as if after a line end, at the start)
    NormalText next;
    while ((next = TakeNormalText(from, run)) == NormalText::Run) {
        WriteSafeBytes(to, run.Bytes, run.Count);
        last = run.Bytes[run.Count - 1];
    }
    if (next == NormalText::End && last == '\n') return true;
    DigestTextBefore(from, sent);
    // The line sent last ends as a normal form ends it: a CR alone gets its LF, and
    // the text's last line a CR LF.
    const uint8_t* end = (const uint8_t*)"\r\n";
    if (last == '\r') AddToDigest(sent, end + 1, 1), WriteSafeBytes(to, end + 1, 1);
    if (next == NormalText::End && last != '\r') AddToDigest(sent, end, 2), WriteSafeBytes(to, end, 2);
    CopyLinesToEnd(from, to, &sent);
    return false;
}

// A backup longer than the write block, read back: as the file it copies, read
// again, while what it sent is what it read; by the digest of what it sent when not,
// or when that file is not what it was any more.
static void ReadBackBackup(const SafeFile& to, const ShortText& path, bool asRead, const Digest& sent) {
    uint16_t error;
    ReadBack found = ReadBackLike(AsDosName(to.Written).Chars, asRead ? AsDosName(path).Chars : nullptr, sent, &error);
    if (found == ReadBack::Failed) RunTimeError(error, to.Place);
    if (found == ReadBack::Differs) RunTimeError(DosErrorDiskWrite, to.Place);
}

void SaveBackup(SavedFile& saved, const ShortText& path, const ShortText& backupName) {
    saved.Path = &path;
    saved.BackupName = &backupName;
    static TextFile from;
    OpenTextForChecking(from, path);
    SafeFile& to =
        BeginSafeFile(backupName, SafeWriteRule::NewName, "CreateTextFile", "CopyTextFile");
    CheckSafeFileYourself(to);
    Digest sent;
    bool asRead = CopyInNormalForm(from, to, sent);
    CopyBytesAfterText(from, to, asRead ? nullptr : &sent);
    CloseTextFile(from);
    saved.PathRead = from.Taken;
    saved.BackupWritten = asRead ? from.Taken : sent;
    CompleteSafeFile(to);
    if (to.Spilled) ReadBackBackup(to, path, asRead, saved.BackupWritten);
    PlaceSafeFile(to);
}
