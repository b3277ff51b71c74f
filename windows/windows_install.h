// windows_install.h: the Windows side of the installation.
#ifndef QORVAL_WINDOWS_INSTALL_H
#define QORVAL_WINDOWS_INSTALL_H

#include "text/short_text.h"

// Saves WIN.INI under WinIniBackupName, copies each Found font into WEBFONTS
// beside WIN.INI, writes its .FOT there and adds the fonts to [fonts].
void InstallFontsInWindows();

// The WEBFONTS directory beside WIN.INI. A WinIniPath that is not a full path
// (drive, ":" and "\") is first expanded, so the fonts go beside WIN.INI and are
// named by a full DOS path.
ShortText FontDirectoryFor(const ShortText& winIniPath);

#endif
