// installation.h: the installation driver, run after the directory listing.
#ifndef QORVAL_INSTALLATION_H
#define QORVAL_INSTALLATION_H

// Finds WIN.INI, surveys Windows and Netscape, announces the plan, asks for
// confirmation and carries out the changes, phase after phase.
void RunInstallation();

// Sets WinIniPath to where WIN.INI is along the PATH. Without one: says so, with
// the hint on standard error, sets RunExitCode to ExitStoppedBeforeWork and gives
// false.
bool FindWinIni();

#endif
