// catalogue.cpp: the font table. Rows 1 and 2, 3 and 4, 5 and 6 are the three
// families (a monospace and a proportional face each); the order matters.
#include "model/catalogue.h"

FontEntry FontCatalogue[CatalogueRoom + 1];
int16_t FontCount;

static const char* const Rows[][2] = {
    {"NTEXTMON", "Zozizire (TrueType)"},
    {"NTXTPRO", "Dururerur (TrueType)"},
    {"ELRONM", "VazoZid Iziduvavi (TrueType)"},
    {"ELRONP", "DariVav Idovezarorer (TrueType)"},
    {"WEHAD", "Div Uvurez ED (TrueType)"},
    {"WEHM", "Ruz Izudod Avovevuru (TrueType)"},
};

void FillCatalogue() {
    FontCount = 6;
    for (int16_t row = 1; row <= FontCount; row++) {
        FontCatalogue[row].FileBase = TextOf(Rows[row - 1][0]);
        FontCatalogue[row].DisplayName = TextOf(Rows[row - 1][1]);
    }
    for (int16_t row = 1; row <= FontCount; row++) {
        FontCatalogue[row].Found = false;
        FontCatalogue[row].Installed = false;
    }
}

int16_t FindFontByBase(const ShortText& name) {
    for (int16_t row = 1; row <= FontCount; row++)
        if (SameText(FontCatalogue[row].FileBase, name)) return row;
    return 0;
}
