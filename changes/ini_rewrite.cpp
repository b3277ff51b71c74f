// ini_rewrite.cpp: the backup and the rewrite of an INI file.
#include "changes/ini_rewrite.h"

#include "changes/backup.h"
#include "changes/held_break.h"
#include "changes/text_writer.h"
#include "text/console.h"

void SaveIniFile(const ShortText& path, const ShortText& backupName) {
    SaveBackup(path, backupName);
    NoteSaved(path, backupName);
    StopHereOnBreak();
}

void RewriteIniFile(const ShortText& path, const ShortText& backupName, IniLineRewrite rewriteLines) {
    WriteChars("Rewriting ");
    WriteText(path);
    WriteChars(" .. ");
    WriteTextFileFrom(backupName, path, SafeWriteRule::ReplaceExisting, "OpenTextFile", "RewriteFile",
                      rewriteLines);
    WriteLine("Done");
    NoteChanged(path);
    StopHereOnBreak();
}
