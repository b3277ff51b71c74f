// backup.cpp: backup naming and the line-by-line backup copy.
#include "changes/backup.h"

#include "changes/safe_write.h"
#include "changes/temporary_name.h"
#include "changes/text_writer.h"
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

void SaveBackup(SavedFile& saved, const ShortText& path, const ShortText& backupName) {
    saved.Path = &path;
    saved.BackupName = &backupName;
    static TextFile from;
    OpenTextForChecking(from, path);
    SafeFile& to =
        BeginSafeFile(backupName, SafeWriteRule::NewName, "CreateTextFile", "CopyTextFile");
    CopyLinesToEnd(from, to);
    CopyBytesAfterText(from, to);
    CloseTextFile(from);
    FinishSafeFile(to);
    saved.PathRead = from.Taken;
    saved.BackupWritten = to.Sent;
}
