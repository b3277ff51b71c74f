// win_ini_fonts.h: which catalogue fonts WIN.INI's [fonts] section lists already.
#ifndef QORVAL_WIN_INI_FONTS_H
#define QORVAL_WIN_INI_FONTS_H

// Reads [fonts] from WinIniFile (open at its start) and marks each catalogue font
// listed there: Found cleared, Installed set. Leaves the file open.
void ReadWinIniFonts();

#endif
