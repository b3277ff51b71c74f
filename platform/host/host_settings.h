// host_settings.h: what the stand-in DOS reports, as the set-up (host_setup.cpp)
// was told it; read by system.cpp.
#ifndef QORVAL_HOST_SETTINGS_H
#define QORVAL_HOST_SETTINGS_H

#include <stdint.h>

#include <string>

// The DOS version word: major number in the low byte, minor in the high byte.
uint16_t ReportedDosVersion();
// The file name the program runs under, e.g. QORVAL.EXE.
std::string ReportedProgramName();
// The DOS command tail the program is given.
std::string ReportedCommandTail();
// The value of PATH; empty when it is unset.
std::string ReportedPathVariable();
// The PATH for a person: "not set", or its value in quotes and where it came from.
std::string PathDescription();

#endif
