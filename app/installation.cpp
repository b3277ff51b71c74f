// installation.cpp: the order of the installation phases. The phases talk only
// through the program-wide values; each runs at most once and only forwards.
#include "app/installation.h"

#include "app/dialogue.h"
#include "app/maker.h"
#include "app/plan.h"
#include "model/run_state.h"
#include "netscape/font_survey.h"
#include "netscape/intl_rewriter.h"
#include "netscape/locator.h"
#include "netscape/version_check.h"
#include "text/console.h"
#include "text/file_location.h"
#include "text/held_break.h"
#include "windows/win_ini_fonts.h"
#include "windows/windows_install.h"

static void SurveyNetscape() {
    CheckNetscapeVersion();
    if (NetscapeVersion.Length == 0) {
        WriteLine("hmm cannot find it");
        WriteLine("Please activate your Netscape for the first time, then run this prog again");
        WaitForKey();
    } else if (NetscapeVersionSupported) {
        SurveyNetscapeFonts();
    } else {
        WriteChars("Sorry, don't support version  ");
        WriteText(NetscapeVersion);
        WriteChars("  ");
        WriteLine(QORVAL_SUPPORT_ADDRESS);
    }
}

void RunInstallation() {
    WinIniPath = FindOnPath(TextOf("WIN.INI"));
    if (WinIniPath.Length == 0) {
        WriteLine("Cannot find  WIN.INI, aborting");
        RunExitCode = ExitStoppedBeforeWork;
        return;
    }
    OpenTextForReading(WinIniFile, WinIniPath);
    ReadWinIniFonts();
    RewindTextFile(WinIniFile, WinIniPath);
    LocateNetscapeIni();
    if (NetscapeIniPath.Length > 0) SurveyNetscape();
    PlanInstallation();
    if (WindowsChangeDue || NetscapeChangeDue)
        ConfirmChanges();
    else
        WaitForKey();
    if (!WindowsChangeDue && !NetscapeChangeDue) return;
    HoldBreakForChanges();
    if (WindowsChangeDue) InstallFontsInWindows();
    if (NetscapeChangeDue) InstallFontInNetscape();
    ReleaseBreak();
}
