// windows_install.h: the Windows side of the installation, in the order the
// installation driver calls it: the checks before the question; on yes, WIN.INI
// saved and the font directory made, the files to write planned (so the record can
// name them before any is written), then the fonts and WIN.INI.
#ifndef QORVAL_WINDOWS_INSTALL_H
#define QORVAL_WINDOWS_INSTALL_H

#include "model/install_record.h"
#include "text/short_text.h"

// What would refuse the Windows side (a read-only WIN.INI or font file there
// already, WEBFONTS a file, no free temporary name), before any change.
void CheckWindowsChanges();

// Saves WIN.INI under WinIniBackupName, for the rewrite.
void SaveWinIni();

// Makes FontDirectory unless it is there as a directory already; when it was made,
// says so ("Created:  DIR", the line left open) and gives true. Anything else in its
// way ends the run before a file is put in it.
bool MakeFontDirectory();

// The size and check of the .FOT file the installer writes for `row`, naming the
// TrueType file `ttfPath`: of its first `most` bytes, when it has more.
FileSums FotFileSums(int16_t row, const ShortText& ttfPath, uint32_t most);

// RecordedFiles: each Found font's .TTF copy (unless the font is in the font directory
// already) and its .FOT, with the sums of the bytes each will hold.
void PlanFontFiles();

// Copies each Found font into the font directory, writes its .FOT there and adds
// the fonts to [fonts] (SaveWinIni first).
void InstallFontsInWindows();

#endif
