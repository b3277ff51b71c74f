// dialogue.h: the confirmation before any file changes, and the plain pause.
#ifndef QORVAL_DIALOGUE_H
#define QORVAL_DIALOGUE_H

// Chooses the backup names of the INI files to be rewritten (WinIniBackupName,
// NetscapeBackupName), names the files and those names (or, when neither INI file
// changes, the font directory whose files go) and asks Y or N; N clears every
// change flag, Ctrl-C ends the run. When a file to be changed has no free backup
// name, says so and clears the flags without asking; when a backup could not be
// written there, ends the run before anything changes.
void ConfirmChanges();

// "Press any key to continue ...  " and one key.
void WaitForKey();

#endif
