// dialogue.cpp: the Y/N confirmation and the pause.
#include "app/dialogue.h"

#include "model/run_state.h"
#include "platform/platform.h"
#include "text/backup_copy.h"
#include "text/console.h"

const uint8_t CtrlC = 3, Bell = 7;

// False, after telling the user, when the file has no free backup name left.
static bool HasBackupName(const ShortText& path) {
    if (NextBackupName(path).Length > 0) return true;
    WriteChars("Your old  ");
    WriteText(path);
    WriteChars(" cannot be saved: ");
    WriteText(BackupName(path, 0));
    WriteChars(" to ");
    WriteText(BackupName(path, 99));
    WriteLine(" are all taken, nothing is changed");
    return false;
}

static void WriteBackupLine(const ShortText& path) {
    WriteChars("Your old  ");
    WriteText(path);
    WriteChars(" is to be saved as ");
    WriteText(NextBackupName(path));
    EndLine();
}

void ConfirmChanges() {
    if ((WindowsChangeDue && !HasBackupName(WinIniPath)) ||
        (NetscapeChangeDue && !HasBackupName(NetscapeIniPath))) {
        WindowsChangeDue = false;
        NetscapeChangeDue = false;
        RunExitCode = ExitStoppedBeforeWork;
        return;
    }
    WriteChars("Confirm changing  ");
    if (WindowsChangeDue) {
        WriteText(WinIniPath);
        if (NetscapeChangeDue) WriteChars(" and  ");
    }
    if (NetscapeChangeDue) WriteText(NetscapeIniPath);
    EndLine();
    if (WindowsChangeDue) WriteBackupLine(WinIniPath);
    if (NetscapeChangeDue) WriteBackupLine(NetscapeIniPath);
    WriteChars("Please confirm (Y/N) ?  ");
    uint8_t key;
    for (;;) {
        key = DosReadKey();
        if (key == 'y' || key == 'Y' || key == 'n' || key == 'N') break;
        if (key == CtrlC) DosExit(0);
        WriteChar(Bell);
    }
    WriteChar(key);
    EndLine();
    if (key == 'n' || key == 'N') {
        WindowsChangeDue = false;
        NetscapeChangeDue = false;
    }
}

void WaitForKey() {
    EndLine();
    WriteChars("Press any key to continue ...  ");
    DosReadKey();
    EndLine();
}
