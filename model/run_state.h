// run_state.h: the program-wide values through which the phases of a run talk.
// Each flag is set by one phase and read by later ones; all start false or empty.
#ifndef QORVAL_RUN_STATE_H
#define QORVAL_RUN_STATE_H

#include <stdint.h>

#include "text/short_text.h"

extern bool NetscapeVersionSupported;  // the Netscape version is one we handle
extern bool NetscapeChangeDue;         // NETSCAPE.INI's [INTL] is to be rewritten
extern bool WindowsChangeDue;          // fonts are to be installed in Windows
extern bool FontFilesDue;              // the uninstall: files of the font directory are to go

extern ShortText WinIniPath;       // where WIN.INI was found, as PATH writes it
extern ShortText NetscapeIniPath;  // full path of an existing NETSCAPE.INI, or empty
extern ShortText NetscapeVersion;  // the Mozilla= label, or empty

// The backup names the confirmation announced, used by the changes: empty for a
// file that is not to change.
extern ShortText WinIniBackupName;
extern ShortText NetscapeBackupName;

// The first catalogue row of the font pair chosen for Netscape (1, 3, 5), or 0.
extern int NetscapeFontPair;

// The exit code of a run that ends in order: finished (installed, nothing to do,
// declined, interrupted at a prompt), or stopped before its work for lack of what
// it needs (the DOS version, the program's name, WIN.INI, a free backup name).
const uint8_t ExitFinished = 0;
const uint8_t ExitStoppedBeforeWork = 1;
extern uint8_t RunExitCode;

// Every value as a run starts: false, empty or zero, the exit code ExitFinished.
void ResetRunValues();

#endif
