// run_state.cpp: storage of the program-wide values.
#include "model/run_state.h"

bool NetscapeVersionSupported;
bool NetscapeChangeDue;
bool WindowsChangeDue;
bool FontFilesDue;
ShortText WinIniPath;
ShortText NetscapeIniPath;
ShortText NetscapeVersion;
ShortText WinIniBackupName;
ShortText NetscapeBackupName;
int NetscapeFontPair;
uint8_t RunExitCode;

void ResetRunValues() {
    NetscapeVersionSupported = NetscapeChangeDue = WindowsChangeDue = FontFilesDue = false;
    WinIniPath.Length = NetscapeIniPath.Length = NetscapeVersion.Length = 0;
    WinIniBackupName.Length = NetscapeBackupName.Length = 0;
    NetscapeFontPair = 0;
    RunExitCode = ExitFinished;
}
