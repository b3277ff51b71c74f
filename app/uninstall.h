// uninstall.h: "QORVAL /U": what an installation added, taken back.
#ifndef QORVAL_UNINSTALL_H
#define QORVAL_UNINSTALL_H

// Finds WIN.INI and NETSCAPE.INI as an installation does, finds what of theirs
// and of WEBFONTS the installer wrote, announces it, asks for confirmation and
// takes it away: WIN.INI's entries first, then the font files and the directory,
// then NETSCAPE.INI's lines. Nothing else is touched.
void RunUninstall();

#endif
