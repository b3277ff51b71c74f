// uninstall.cpp: the order of the uninstall, and its plan.
#include "app/uninstall.h"

#include "app/dialogue.h"
#include "app/installation.h"
#include "app/plan.h"
#include "changes/held_break.h"
#include "changes/ini_rewrite.h"
#include "model/catalogue.h"
#include "model/run_state.h"
#include "netscape/intl_restore.h"
#include "netscape/locator.h"
#include "text/console.h"
#include "text/text_file.h"
#include "windows/windows_uninstall.h"

// The installer's entries in WIN.INI, where WIN.INI puts NETSCAPE.INI, and the
// installer's lines there.
static void FindRemovals() {
    TextFile file;
    OpenTextForReading(file, WinIniPath);
    FindWindowsRemovals(file);
    RewindTextFile(file, WinIniPath);
    LocateNetscapeIni(file);
    CloseTextFile(file);
    if (NetscapeIniPath.Length == 0) return;
    OpenTextForReading(file, NetscapeIniPath);
    FindNetscapeRemovals(file);
    CloseTextFile(file);
}

static void PlanWindows() {
    if (!WindowsChangeDue) {
        WriteLine("No hebrew fonts of this program are in your Windows.");
        return;
    }
    WriteLine("Going to remove these from  Windows:");
    ListFonts(&FontEntry::Removable);
    AnnounceFileRemovals();
}

static void PlanNetscape() {
    if (!NetscapeChangeDue) {
        WriteLine("No fonts to take out of Netscape");
        return;
    }
    if (OldProportionalFace().Length == 0) {
        WriteLine("Going to take the hebrew fonts out of Netscape");
        return;
    }
    WriteChars("Going to give Netscape back  ");
    WriteText(OldProportionalFace());
    if (OldFixedFace().Length > 0) {
        WriteChars("  and  ");
        WriteText(OldFixedFace());
    }
    EndLine();
}

void RunUninstall() {
    if (!FindWinIni()) return;
    FindRemovals();
    if (!WindowsChangeDue && !NetscapeChangeDue) {
        WriteLine("Nothing to take back: no fonts of this program are installed");
        return;
    }
    PlanWindows();
    PlanNetscape();
    ConfirmChanges();
    if (!WindowsChangeDue && !NetscapeChangeDue) return;
    HoldBreakForChanges();
    SavedFile windows, netscape;
    if (WindowsChangeDue) SaveIniFile(windows, WinIniPath, WinIniBackupName);
    if (NetscapeChangeDue) SaveIniFile(netscape, NetscapeIniPath, NetscapeBackupName);
    if (WindowsChangeDue) RemoveFontsFromWindows(windows);
    if (NetscapeChangeDue) RestoreNetscapeFonts(netscape);
    ReleaseBreak();
}
