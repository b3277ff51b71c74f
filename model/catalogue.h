// catalogue.h: the six Hebrew TrueType fonts the installer knows, everything it
// writes about each, and what this run found out about each.
#ifndef QORVAL_CATALOGUE_H
#define QORVAL_CATALOGUE_H

#include <stdint.h>

#include "text/short_text.h"

const int CatalogueRoom = 6;

// The values of a font's .FOT font directory entry that differ from font to font.
struct FotMetrics {
    const char* StyleName;
    uint16_t Points, Ascent, InternalLeading, ExternalLeading, PixHeight;
    uint8_t PitchAndFamily;
    uint16_t AvgWidth, MaxWidth;
    uint16_t Reserved;  // dfReserved: a long whose high word is 0
};

// Rows 1 and 2, 3 and 4, 5 and 6 are the three families, each a pair of a
// proportional and a fixed face that the browser is set to together.
struct FontEntry {
    const char* FileBase;  // DOS base name: FileBase.TTF and FileBase.FOT; the .FOT's module
    const char* Face;      // the face name: in the display name, the .FOT, and (with
                           // " Euro") the browser's Font0= entry
    FotMetrics Fot;
    bool Proportional;     // the pair's proportional face, named first in its Font0=
    uint8_t Font0Size;     // its size in the pair's Font0= entry
    const char* Family;    // the family's name, as the survey reports a pair set
    bool KnownByFaces;     // the family is recognised, and announced, by its two faces
                           // rather than by its name
    bool Found;            // its .TTF is here and WIN.INI does not list it: to install
    bool Installed;        // WIN.INI lists it already
    bool Removable;        // the uninstall: WIN.INI lists it by the installer's own entry
    uint32_t ListedSize;   // with Found: the size of its .TTF, as the search gave it
};

// Rows 1 to FontCount; row 0 is unused. Only the flags change during a run.
extern FontEntry FontCatalogue[CatalogueRoom + 1];
extern int FontCount;

// Sets FontCount to the six rows and clears every flag.
void FillCatalogue();

// The first row whose FileBase equals `name` exactly (same length and bytes, no
// case folding), or 0.
int FindFontByBase(const ShortText& name);

// The font's key in WIN.INI's [fonts], also shown to the user: Face + " (TrueType)".
ShortText DisplayName(int row);
void AppendDisplayName(ShortText& text, int row);  // the same, after the text

// The rows of a pair, by its first row (1, 3 or 5).
int ProportionalRow(int pair);
int FixedRow(int pair);

// The Font0= entry of the pair whose first row is `pair` (1, 3 or 5): the
// Latin-1 charset, then the proportional and the fixed face, each as its Euro
// face with its size.
ShortText Font0Line(int pair);

// The Font1= entry written with every pair: the Japanese face (in its Shift-JIS
// bytes) for the x-sjis charset.
ShortText Font1Line();

// The mark of an [INTL] line the installer writes: a bit for the Font0= entry of
// each pair (1, 2, 4 for pairs 1, 3, 5) and 8 for the Font1= entry, the same bits
// shifted by 4 for each of them commented out (";" before it, as a later
// installation leaves it); 0 for any other line.
uint8_t IntlLineMark(const ShortText& line);

#endif
