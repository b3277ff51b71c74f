// uninstall.cpp: the order of the uninstall, and its plan.
#include "app/uninstall.h"

#include "app/dialogue.h"
#include "app/plan.h"
#include "app/win_ini_search.h"
#include "changes/held_break.h"
#include "model/catalogue.h"
#include "model/font_directory.h"
#include "model/install_record.h"
#include "model/run_state.h"
#include "netscape/intl_restore.h"
#include "netscape/locator.h"
#include "text/console.h"
#include "text/text_file.h"
#include "windows/windows_uninstall.h"

// The installer's entries in WIN.INI, where WIN.INI puts NETSCAPE.INI, the
// installer's lines there, and the files in the font directory that go.
static void FindRemovals() {
    TextFile file;
    OpenTextForChecking(file, WinIniPath);
    FindWindowsRemovals(file);
    RewindTextFile(file, WinIniPath);
    LocateNetscapeIni(file);
    CloseTextFile(file);
    if (NetscapeIniPath.Length > 0) {
        OpenTextForChecking(file, NetscapeIniPath);
        FindNetscapeRemovals(file);
        CloseTextFile(file);
    }
    PlanFileRemovals();
}

static void PlanWindows() {
    if (!WindowsChangeDue) {
        WriteLine("No hebrew fonts of this program are in your Windows.");
    } else {
        WriteLine("Going to remove these from  Windows:");
        ListFonts(&FontEntry::Removable);
    }
    AnnounceFileRemovals();
}

static void PlanNetscape() {
    if (!NetscapeChangeDue) {
        WriteLine("No fonts to take out of Netscape");
        return;
    }
    AnnounceKeptEntries();
    ShortText face = OldProportionalFace();
    if (face.Length == 0) {
        WriteLine("Going to take the hebrew fonts out of Netscape");
        return;
    }
    WriteChars("Going to give Netscape back  ");
    WriteText(face);
    face = OldFixedFace();
    if (face.Length > 0) {
        WriteChars("  and  ");
        WriteText(face);
    }
    EndLine();
}

static bool AnythingDue() { return WindowsChangeDue || NetscapeChangeDue || FontFilesDue; }

void RunUninstall() {
    if (!FindWinIni()) return;
    FindFontDirectory();
    ReadInstallRecord();
    FindRemovals();
    if (!AnythingDue()) {
        WriteLine("Nothing to take back: no fonts of this program are installed");
        return;
    }
    PlanWindows();
    PlanNetscape();
    CheckWindowsRemovals();
    if (NetscapeChangeDue) CheckNetscapeRemovals();
    ConfirmChanges();
    if (!AnythingDue()) return;
    HoldBreakForChanges();
    // Both INI files name none of the files before the first one goes.
    if (WindowsChangeDue) RemoveFontsFromWindows();
    if (NetscapeChangeDue) RestoreNetscapeFonts();
    DeleteFontFiles();
    ReleaseBreak();
}
