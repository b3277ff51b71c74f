// catalogue.h: the six Hebrew TrueType fonts the installer knows, and what this
// run found out about each.
#ifndef QORVAL_CATALOGUE_H
#define QORVAL_CATALOGUE_H

#include <stdint.h>

#include "text/short_text.h"

const int16_t CatalogueRoom = 6;

struct FontEntry {
    const char* FileBase;     // DOS base name: FileBase.TTF and FileBase.FOT
    const char* DisplayName;  // the key in WIN.INI's [fonts], also shown to the user
    bool Found;               // its .TTF is here and WIN.INI does not list it: to install
    bool Installed;           // WIN.INI lists it already
};

// Rows 1 to FontCount; row 0 is unused. The names are constant data; only the
// flags change during a run.
extern FontEntry FontCatalogue[CatalogueRoom + 1];
extern int16_t FontCount;

// Sets FontCount to the six rows and clears every Found and Installed flag.
void FillCatalogue();

// The first row whose FileBase equals `name` exactly (same length and bytes, no
// case folding), or 0.
int16_t FindFontByBase(const ShortText& name);

#endif
