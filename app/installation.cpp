// installation.cpp: the order of the installation phases.
#include "app/installation.h"

#include "app/run_state.h"
#include "text/console.h"
#include "text/file_location.h"

void RunInstallation() {
    WinIniPath = FindOnPath(TextOf("WIN.INI"));
    if (WinIniPath.Length == 0) {
        WriteLine("Cannot find  WIN.INI, aborting");
        return;
    }
}
