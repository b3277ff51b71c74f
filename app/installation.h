// installation.h: the installation driver, run after the directory listing.
#ifndef QORVAL_INSTALLATION_H
#define QORVAL_INSTALLATION_H

// Finds WIN.INI, surveys Windows and Netscape, announces the plan, asks for
// confirmation and carries out the changes, phase after phase.
void RunInstallation();

// What would refuse a change the run is to make, looked at before the question:
// the files it writes and its record (the backups' names are checked as the
// confirmation chooses them). A refusal ends the run, nothing changed.
void CheckInstallChanges();

// The changes, once confirmed: WIN.INI saved, the font directory made, the record
// of the changes written, then the fonts and WIN.INI, then NETSCAPE.INI, a held
// Ctrl-Break taken between them.
void MakeInstallChanges();

#endif
