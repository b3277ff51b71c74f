// windows_uninstall.h: what an installation added to Windows, found and taken back:
// the [fonts] entries the installer writes (FontsEntry), and the .TTF and .FOT
// files of those fonts in the WEBFONTS directory beside WIN.INI. A catalogue font
// registered anywhere else stays, entry and files.
#ifndef QORVAL_WINDOWS_UNINSTALL_H
#define QORVAL_WINDOWS_UNINSTALL_H

#include "changes/backup.h"
#include "text/short_text.h"
#include "text/text_file.h"

// Reads every [fonts] section of WIN.INI (`winIni`, open at its start; each ends
// where the installer's rewrite ends it) and marks Removable each catalogue font
// listed there by the installer's own entry. Sets WindowsChangeDue when one is.
void FindWindowsRemovals(TextFile& winIni);

// The plan's lines for the .TTF and .FOT files of the Removable fonts that are
// there, and for the font directory when nothing else is left in it.
void AnnounceFileRemovals();

// WIN.INI (saved already as `saved`) rewritten without the installer's entries;
// then the files of those fonts deleted, and the directory removed when empty.
void RemoveFontsFromWindows(const SavedFile& saved);

#endif
