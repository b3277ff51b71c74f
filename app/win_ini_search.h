// win_ini_search.h: WIN.INI along the PATH, where the installation and the
// uninstall both begin.
#ifndef QORVAL_WIN_INI_SEARCH_H
#define QORVAL_WIN_INI_SEARCH_H

// Sets WinIniPath to where WIN.INI is along the PATH. Without one: says so, with
// the hint on standard error, sets RunExitCode to ExitStoppedBeforeWork and gives
// false.
bool FindWinIni();

#endif
