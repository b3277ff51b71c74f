// installation.cpp: the order of the installation phases. The phases talk only
// through the program-wide values; each runs at most once and only forwards.
#include "app/installation.h"

#include "app/dialogue.h"
#include "app/maker.h"
#include "app/plan.h"
#include "app/win_ini_search.h"
#include "changes/held_break.h"
#include "changes/safe_check.h"
#include "model/catalogue.h"
#include "model/font_directory.h"
#include "model/install_record.h"
#include "model/run_state.h"
#include "netscape/font_survey.h"
#include "netscape/intl_rewriter.h"
#include "netscape/locator.h"
#include "netscape/version_check.h"
#include "text/console.h"
#include "text/text_file.h"
#include "windows/win_ini_fonts.h"
#include "windows/windows_install.h"

// The version check and, for a version handled, the font survey, on one reading
// of NETSCAPE.INI: the survey's [INTL] lies on from the version's [Main], or where
// the version check passed it.
static void SurveyNetscape() {
    TextFile netscapeIni;
    OpenTextForReading(netscapeIni, NetscapeIniPath);
    PassedSection intl = {IntlSection, false, 0};
    CheckNetscapeVersion(netscapeIni, &intl);
    if (NetscapeVersion.Length == 0) {
        WriteLine("hmm cannot find it");
        WriteLine("Please activate your Netscape for the first time, then run this prog again");
        WaitForKey();
    } else if (NetscapeVersionSupported) {
        SurveyNetscapeFonts(netscapeIni, &intl);
    } else {
        WriteChars("Sorry, don't support version  ");
        WriteText(NetscapeVersion);
        WriteChars("  ");
        WriteLine(QORVAL_SUPPORT_ADDRESS);
    }
    CloseTextFile(netscapeIni);
}

// The fonts WIN.INI lists and where it puts NETSCAPE.INI, on one reading of it: the
// [netscape] section lies on from [fonts], or where the [fonts] search passed it.
static void SurveyWindows() {
    TextFile winIni;
    OpenTextForReading(winIni, WinIniPath);
    PassedSection netscape = {NetscapeEntrySection, false, 0};
    ReadWinIniFonts(winIni, &netscape);
    LocateNetscapeIni(winIni, &netscape);
    CloseTextFile(winIni);
}

// The font directory first: when it is not there, no file in it is looked at.
void CheckInstallChanges() {
    FindFontDirectory();
    CheckDirectoryPlace(FontDirectory);
    if (WindowsChangeDue) CheckWindowsChanges();
    if (NetscapeChangeDue) CheckNetscapeChanges();
    CheckSafeFile(RecordPath(), SafeWriteRule::InPlaceWhenNew);
}

// The record of the run's changes, in the font directory (made first), before the
// first of them (a Ctrl-Break is taken after the first font: the console line of
// the directory made goes on with the copies): the files the run writes and their sums, the entries it adds,
// the [INTL] lines it writes and comments out, and what earlier runs recorded that
// still counts.
static void WriteInstallRecord() {
    if (MakeFontDirectory()) WriteChars(WindowsChangeDue ? "  " : "\r\n");  // the copies go on on its line
    SafeFile& record = BeginRecord();
    CarryRecordLines(record, NetscapeChangeDue);
    WriteWindowsRecordLines(record);
    if (NetscapeChangeDue) WriteIntlRecordLines(record);
    FinishSafeFile(record);
    NoteWritten(RecordPath());
}

void MakeInstallChanges() {
    PlanFontFiles();  // reads the fonts: a font that cannot be read ends the run before any change
    HoldBreakForChanges();
    if (WindowsChangeDue) SaveWinIni();
    WriteInstallRecord();
    if (WindowsChangeDue) InstallFontsInWindows();
    if (NetscapeChangeDue) InstallFontInNetscape();
    ReleaseBreak();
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

void RunInstallation() {
    if (!FindWinIni()) return;
    SurveyWindows();
    if (NetscapeIniPath.Length > 0) SurveyNetscape();
    PlanInstallation();
    if (!WindowsChangeDue && !NetscapeChangeDue) {
        if (NoFontHereOrInstalled()) StopWithoutFonts();
        WaitForKey();
        return;
    }
    CheckInstallChanges();
    ConfirmChanges();
    if (WindowsChangeDue || NetscapeChangeDue) MakeInstallChanges();
}
