// win_ini_search.cpp: WIN.INI along the PATH, and the hint when it is not there.
#include "app/win_ini_search.h"

#include "model/run_state.h"
#include "platform/platform.h"
#include "text/console.h"
#include "text/file_location.h"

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

bool FindWinIni() {
    WinIniPath = FindOnPath(TextOf("WIN.INI"));
    if (WinIniPath.Length > 0) return true;
    WriteLine("Cannot find  WIN.INI, aborting");
    HintWinIniOffPath();
    RunExitCode = ExitStoppedBeforeWork;
    return false;
}

