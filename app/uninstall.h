// uninstall.h: "QORVAL /U": what an installation added, taken back.
#ifndef QORVAL_UNINSTALL_H
#define QORVAL_UNINSTALL_H

// Finds WIN.INI and NETSCAPE.INI as an installation does, reads the record of the
// installations (if there is one), finds what of theirs and of WEBFONTS the
// installations wrote, announces it, checks that nothing will refuse, asks for
// confirmation and takes it away: WIN.INI's entries, then NETSCAPE.INI's lines,
// then the files, the record and the directory. Nothing else is touched.
void RunUninstall();

#endif
