// win_ini_fonts.h: WIN.INI's [fonts] sections: where they begin and end, and which
// catalogue fonts the first one lists already.
#ifndef QORVAL_WIN_INI_FONTS_H
#define QORVAL_WIN_INI_FONTS_H

#include "text/ini_section.h"
#include "text/text_file.h"

// The next line of WIN.INI and where it lies: the same [fonts] sections for every
// reader and rewriter of WIN.INI. A body ends before the first line that, after its
// spaces and tabs, begins with "[" (a "[" further on, in a comment or a value, does
// not end it).
inline bool ReadFontsLine(TextFile& file, SectionWalk& walk, ShortText& line) {
    return ReadSectionLine(file, walk, line, "fonts", false);
}

// Reads [fonts] from WIN.INI (open at its start as `winIni`) and marks each
// catalogue font listed there: Found cleared, Installed set. A header of section
// passed->Name on the way is noted in `passed`, so that a search for it can go on
// from where this one ends.
void ReadWinIniFonts(TextFile& winIni, PassedSection* passed = nullptr);

#endif
