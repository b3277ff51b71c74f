// dialogue.cpp: the Y/N confirmation and the pause.
#include "app/dialogue.h"

#include "changes/backup.h"
#include "changes/safe_check.h"
#include "model/font_directory.h"
#include "model/run_state.h"
#include "platform/platform.h"
#include "text/console.h"

const uint8_t CtrlC = 3, Bell = 7;

// The backup names of the files to change, chosen once: NETSCAPE.INI's is the
// first free one after the name WIN.INI's backup takes first, when both have one
// base name. A name chosen was found free, which its check then knows.
static void ChooseBackupNames() {
    ShortText none = TextOf("");
    WinIniBackupName = WindowsChangeDue ? NextBackupName(WinIniPath, none) : none;
    NetscapeBackupName = NetscapeChangeDue ? NextBackupName(NetscapeIniPath, WinIniBackupName) : none;
    if (WinIniBackupName.Length > 0) NoteTargetFree(WinIniBackupName);
    if (NetscapeBackupName.Length > 0) NoteTargetFree(NetscapeBackupName);
}

// False, after telling the user, when the file has no free backup name left.
static bool HasBackupName(const ShortText& path, const ShortText& backupName) {
    if (backupName.Length > 0) return true;
    WriteChars("Your old  ");
    WriteText(path);
    WriteChars(" cannot be saved: ");
    WriteText(BackupName(path, 0));
    WriteChars(" to ");
    WriteText(BackupName(path, 99));
    WriteLine(" are all taken, nothing is changed");
    return false;
}

static void WriteBackupLine(const ShortText& path, const ShortText& backupName) {
    WriteChars("Your old  ");
    WriteText(path);
    WriteChars(" is to be saved as ");
    WriteText(backupName);
    EndLine();
}

void ConfirmChanges() {
    ChooseBackupNames();
    if ((WindowsChangeDue && !HasBackupName(WinIniPath, WinIniBackupName)) ||
        (NetscapeChangeDue && !HasBackupName(NetscapeIniPath, NetscapeBackupName))) {
        WindowsChangeDue = NetscapeChangeDue = FontFilesDue = false;
        RunExitCode = ExitStoppedBeforeWork;
        return;
    }
    if (WindowsChangeDue) CheckSafeFile(WinIniBackupName, SafeWriteRule::NewName);
    if (NetscapeChangeDue) CheckSafeFile(NetscapeBackupName, SafeWriteRule::NewName);
    WriteChars("Confirm changing  ");
    if (WindowsChangeDue) {
        WriteText(WinIniPath);
        if (NetscapeChangeDue) WriteChars(" and  ");
    }
    if (NetscapeChangeDue) WriteText(NetscapeIniPath);
    if (!WindowsChangeDue && !NetscapeChangeDue) WriteText(FontDirectory);  // only files go
    EndLine();
    if (WindowsChangeDue) WriteBackupLine(WinIniPath, WinIniBackupName);
    if (NetscapeChangeDue) WriteBackupLine(NetscapeIniPath, NetscapeBackupName);
    WriteChars("Please confirm (Y/N) ?  ");
    uint8_t key;
    for (;;) {
        key = ReadKey();
        if (key == 'y' || key == 'Y' || key == 'n' || key == 'N') break;
        if (key == CtrlC) {
            SayNothingChanged();
            DosExit(0);
        }
        WriteChar(Bell);
    }
    PauseAtFullPages(false);  // the changes' lines follow without a stop
    WriteChar(key);
    EndLine();
    if (key == 'n' || key == 'N') {
        WindowsChangeDue = NetscapeChangeDue = FontFilesDue = false;
        SayNothingChanged();
    }
}

void WaitForKey() {
    EndLine();
    WriteChars("Press any key to continue ...  ");
    ReadKey();
    EndLine();
}
