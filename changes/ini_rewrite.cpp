// ini_rewrite.cpp: the backup and the rewrite of an INI file.
#include "changes/ini_rewrite.h"

#include "changes/held_break.h"
#include "changes/read_back.h"
#include "changes/text_writer.h"
#include "text/console.h"
#include "text/run_error.h"

void SaveIniFile(SavedFile& saved, const ShortText& path, const ShortText& backupName) {
    SaveBackup(saved, path, backupName);
    NoteSaved(path, backupName);
    StopHereOnBreak();
}

// Ends the run, one line saying that the file at `path` (or, when given, its
// backup `backupName`) is no longer what the run read or wrote; the new text is
// given up (its temporary file removed), and the file stays as it is.
[[noreturn]] static void ChangedDuringRun(const ShortText& path, const ShortText* backupName) {
    EndLine();
    WriteText(backupName ? *backupName : path);
    WriteChars(" changed during the run, so ");
    if (backupName) WriteText(path);
    WriteLine(backupName ? " is left as it is" : "it is left as it is");
    RunTimeError(ErrorChangedDuringRun, "RewriteFile");
}

// The backup as the rewrite read it (`backup`, closed), and the file as it is now,
// against what the backup wrote and read, by their digests (the bytes are not at
// hand any more). A file longer than the check block whose backup holds its bytes
// unchanged (as read, and so as the rewrite found the backup) is compared with the
// backup byte for byte instead: the same answer without a pass of the digest.
static void RequireUnchanged(const SavedFile& saved, const TextFile& backup) {
    const ShortText& path = *saved.Path;
    if (!SameDigest(backup.Taken, saved.BackupWritten)) ChangedDuringRun(path, saved.BackupName);
    bool asBackup = !backup.HeldWhole && SameDigest(saved.PathRead, saved.BackupWritten);
    uint16_t error;
    ReadBack look = ReadBackLike(AsDosName(path).Chars, asBackup ? AsDosName(*saved.BackupName).Chars : nullptr,
                                 saved.PathRead, &error);
    if (look == ReadBack::Differs || error == DosErrorFileNotFound) ChangedDuringRun(path, nullptr);
    if (look == ReadBack::Failed) RunTimeError(error, "RewriteFile");
}

void ReadToTheEnd(TextFile& file) {
    SkipRestOfText(file);
    TextRun run;
    while (TakeBytesAfterText(file, run)) {
    }
}

void RequireReadAlike(const SavedFile& saved, const Digest& read) {
    if (!SameDigest(read, saved.PathRead)) ChangedDuringRun(*saved.Path, nullptr);
}

void RewriteIniFile(const SavedFile& saved, IniLineRewrite rewriteLines) {
    const ShortText& path = *saved.Path;
    WriteChars("Rewriting ");
    WriteText(path);
    WriteChars(" .. ");
    // The backup is open for reading before the new file is begun, so a failure
    // there leaves everything as it was.
    static TextFile from;
    OpenTextForChecking(from, *saved.BackupName);
    SafeFile& to = BeginSafeFile(path, SafeWriteRule::ReplaceExisting, "OpenTextFile", "RewriteFile");
    rewriteLines(from, to);
    CopyBytesAfterText(from, to);
    CloseTextFile(from);
    CompleteSafeFile(to);
    RequireUnchanged(saved, from);
    PlaceSafeFile(to);
    WriteLine("Done");
    NoteChanged(path);
    StopHereOnBreak();
}
