// installation.cpp: the order of the installation phases. The phases talk only
// through the program-wide values; each runs at most once and only forwards.
#include "app/installation.h"

#include "app/dialogue.h"
#include "app/maker.h"
#include "app/plan.h"
#include "changes/held_break.h"
#include "model/run_state.h"
#include "netscape/font_survey.h"
#include "netscape/intl_rewriter.h"
#include "netscape/locator.h"
#include "netscape/version_check.h"
#include "text/console.h"
#include "text/file_location.h"
#include "text/text_file.h"
#include "windows/win_ini_fonts.h"
#include "windows/windows_install.h"

// The version check and, for a version handled, the font survey, on one reading
// of NETSCAPE.INI.
static void SurveyNetscape() {
    TextFile netscapeIni;
    OpenTextForReading(netscapeIni, NetscapeIniPath);
    CheckNetscapeVersion(netscapeIni);
    if (NetscapeVersion.Length == 0) {
        WriteLine("hmm cannot find it");
        WriteLine("Please activate your Netscape for the first time, then run this prog again");
        WaitForKey();
    } else if (NetscapeVersionSupported) {
        SurveyNetscapeFonts(netscapeIni);
    } else {
        WriteChars("Sorry, don't support version  ");
        WriteText(NetscapeVersion);
        WriteChars("  ");
        WriteLine(QORVAL_SUPPORT_ADDRESS);
    }
    CloseTextFile(netscapeIni);
}

// The fonts WIN.INI lists and where it puts NETSCAPE.INI, on one reading of it.
static void SurveyWindows() {
    TextFile winIni;
    OpenTextForReading(winIni, WinIniPath);
    ReadWinIniFonts(winIni);
    RewindTextFile(winIni, WinIniPath);
    LocateNetscapeIni(winIni);
    CloseTextFile(winIni);
}

void RunInstallation() {
    WinIniPath = FindOnPath(TextOf("WIN.INI"));
    if (WinIniPath.Length == 0) {
        WriteLine("Cannot find  WIN.INI, aborting");
        RunExitCode = ExitStoppedBeforeWork;
        return;
    }
    SurveyWindows();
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
