// windows_install.h: the Windows side of the installation.
#ifndef QORVAL_WINDOWS_INSTALL_H
#define QORVAL_WINDOWS_INSTALL_H

#include "text/short_text.h"

// Saves WIN.INI under WinIniBackupName, copies each Found font into WEBFONTS
// beside WIN.INI, writes its .FOT there and adds the fonts to [fonts].
void InstallFontsInWindows();

#endif
