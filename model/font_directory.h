// font_directory.h: the WEBFONTS directory beside WIN.INI, the names of a font's
// files there, and the [fonts] entry the installer writes for a font.
#ifndef QORVAL_FONT_DIRECTORY_H
#define QORVAL_FONT_DIRECTORY_H

#include "text/short_text.h"

// The WEBFONTS directory beside WIN.INI. A WinIniPath that is not a full path
// (drive, ":" and "\") is first expanded, so the fonts go beside WIN.INI and are
// named by a full DOS path.
ShortText FontDirectoryFor(const ShortText& winIniPath);

// The run's font directory, FontDirectoryFor(WinIniPath) once FindFontDirectory
// has set it: where the Windows side of an installation or an uninstall works.
extern ShortText FontDirectory;
void FindFontDirectory();

// A catalogue font's two files, by their index: FileBase + ".TTF", FileBase + ".FOT".
const uint8_t TtfFile = 0, FotFile = 1;

// The name of file `file` of catalogue row `row`, e.g. NTEXTMON.TTF.
ShortText FontFileName(int row, uint8_t file);

// The catalogue row whose file `name` is (letters in any case), which file in
// `file`; 0 for any other name.
int RowOfFontFile(const ShortText& name, uint8_t* file);

// `directory` + "\" + FontFileName(row, file).
ShortText FontFileIn(const ShortText& directory, int row, uint8_t file);

// The [fonts] entry of catalogue row `row` with its .FOT in `directory`:
// DisplayName "=" directory "\" FileBase ".FOT".
ShortText FontsEntry(int row, const ShortText& directory);

// The catalogue row whose entry, as FontsEntry writes it, `line` is (the key as
// written, the .FOT path without regard to case; the line with its leading
// spaces removed); 0 for any other line.
int RowOfFontsEntry(const ShortText& line, const ShortText& directory);

#endif
