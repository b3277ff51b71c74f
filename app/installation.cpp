// installation.cpp: the order of the installation phases. The phases talk only
// through the program-wide values; each runs at most once and only forwards.
#include "app/installation.h"

#include "app/dialogue.h"
#include "app/maker.h"
#include "app/plan.h"
#include "changes/held_break.h"
#include "model/catalogue.h"
#include "model/run_state.h"
#include "netscape/font_survey.h"
#include "netscape/intl_rewriter.h"
#include "netscape/locator.h"
#include "netscape/version_check.h"
#include "platform/platform.h"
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

// True when `directory` holds a WIN.INI file; a failing look counts as no.
static bool HoldsWinIni(const char* directory) {
    ShortText name = TextOf(directory);
    AppendChars(name, "\\WIN.INI");
    uint8_t attr;
    return DosGetAttributes(AsDosName(name).Chars, &attr) == 0 &&
           (attr & (DosAttrDirectory | DosAttrVolume)) == 0;
}

// How to put WIN.INI on the PATH, naming \WINDOWS of the current drive or of C:
// when a WIN.INI is there.
static void HintWinIniOffPath() {
    char current[DosNameCapacity];
    DosCurrentDirectory(current);
    const char drives[2] = {current[0], 'C'};
    static char windows[] = "C:\\WINDOWS";
    const char* found = "";
    for (char drive : drives) {
        windows[0] = drive;
        if (HoldsWinIni(windows)) {
            found = windows;
            break;
        }
    }
    DosHintFileOffPath("WIN.INI", found);
}

// True when none of the six fonts is here or installed: the run has nothing to
// work with.
static bool NoFontHereOrInstalled() {
    for (int16_t row = 1; row <= FontCount; row++)
        if (FontCatalogue[row].Found || FontCatalogue[row].Installed) return false;
    return true;
}

// Where the run looked for the fonts, and where to start it instead.
static void StopWithoutFonts() {
    char current[DosNameCapacity];
    DosCurrentDirectory(current);
    WriteErrorLine("No font of this program in ", TextOf(current),
                   ", start QORVAL in the directory that holds the .TTF files");
    RunExitCode = ExitStoppedBeforeWork;
}

bool FindWinIni() {
    WinIniPath = FindOnPath(TextOf("WIN.INI"));
    if (WinIniPath.Length > 0) return true;
    WriteLine("Cannot find  WIN.INI, aborting");
    HintWinIniOffPath();
    RunExitCode = ExitStoppedBeforeWork;
    return false;
}

void RunInstallation() {
    if (!FindWinIni()) return;
    SurveyWindows();
    if (NetscapeIniPath.Length > 0) SurveyNetscape();
    PlanInstallation();
    if (WindowsChangeDue || NetscapeChangeDue) {
        ConfirmChanges();
    } else {
        if (NoFontHereOrInstalled()) StopWithoutFonts();
        WaitForKey();
    }
    if (!WindowsChangeDue && !NetscapeChangeDue) return;
    HoldBreakForChanges();
    if (WindowsChangeDue) InstallFontsInWindows();
    if (NetscapeChangeDue) InstallFontInNetscape();
    ReleaseBreak();
}
