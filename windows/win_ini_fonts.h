// win_ini_fonts.h: which catalogue fonts WIN.INI's [fonts] section lists already.
#ifndef QORVAL_WIN_INI_FONTS_H
#define QORVAL_WIN_INI_FONTS_H

#include "text/text_file.h"

// Reads [fonts] from WIN.INI (open at its start as `winIni`) and marks each
// catalogue font listed there: Found cleared, Installed set.
void ReadWinIniFonts(TextFile& winIni);

#endif
