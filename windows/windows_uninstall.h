// windows_uninstall.h: what an installation added to Windows, found and taken back:
// the [fonts] entries the installer writes (those the installation's record names;
// without a record, every such entry), and the files of the font directory that
// hold what the installation wrote there and that no [fonts] entry names any
// longer (without a record, only the .FOT files that are what the installer writes
// for that font and place: every .TTF stays). A catalogue font registered anywhere
// else stays, entry and files; so does every file of the user's.
#ifndef QORVAL_WINDOWS_UNINSTALL_H
#define QORVAL_WINDOWS_UNINSTALL_H

#include "text/text_file.h"

// Reads every [fonts] section of WIN.INI (`winIni`, opened for checking at its
// start) for the installer's entries to take out: marks their fonts Removable and
// sets WindowsChangeDue. Notes which files of the font directory the lines that
// stay name, in any spelling DOS takes for the same file.
void FindWindowsRemovals(TextFile& winIni);

// For each file of the font directory the installation may have written: whether
// it goes or stays (and why); whether the record goes (once nothing it names stays
// named) and the directory (once nothing else is left in it). Sets FontFilesDue
// when anything goes.
void PlanFileRemovals();

// The plan's lines for those files, the record and the directory.
void AnnounceFileRemovals();

// What would refuse the changes (a read-only WIN.INI or file to delete, no free
// temporary name beside WIN.INI), before any change.
void CheckWindowsRemovals();

// WIN.INI saved under WinIniBackupName and rewritten without the entries; it must
// be as FindWindowsRemovals read it.
void RemoveFontsFromWindows();

// The files that go deleted, then the record (or, when something it names stays,
// the record written anew with only that), then the directory when it goes.
void DeleteFontFiles();

#endif
