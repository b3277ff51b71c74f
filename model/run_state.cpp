// run_state.cpp: storage of the program-wide values.
#include "model/run_state.h"

bool NetscapeVersionSupported;
bool NetscapeChangeDue;
bool WindowsChangeDue;
ShortText WinIniPath;
ShortText NetscapeIniPath;
ShortText NetscapeVersion;
int16_t NetscapeFontPair;
uint8_t RunExitCode;
TextFile WinIniFile;
TextFile NetscapeIniFile;
