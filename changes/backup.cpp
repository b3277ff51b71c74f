// backup.cpp: backup naming and the line-by-line backup copy.
#include "changes/backup.h"

#include "changes/text_writer.h"
#include "text/file_location.h"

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
        if (!SameText(name, taken) && !FileExists(name)) return name;
    }
    return TextOf("");
}

void SaveBackup(const ShortText& source, const ShortText& backupName) {
    WriteTextFileFrom(source, backupName, SafeWriteRule::ThroughTemporary, "CreateTextFile",
                      "CopyTextFile", CopyLinesToEnd);
}
