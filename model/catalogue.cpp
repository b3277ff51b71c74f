// catalogue.cpp: the font table. Rows 1 and 2, 3 and 4, 5 and 6 are the three
// families (a monospace and a proportional face each); the order matters.
#include "model/catalogue.h"

FontEntry FontCatalogue[CatalogueRoom + 1] = {
    {"", "", false, false},
    {"NTEXTMON", "Zozizire (TrueType)", false, false},
    {"NTXTPRO", "Dururerur (TrueType)", false, false},
    {"ELRONM", "VazoZid Iziduvavi (TrueType)", false, false},
    {"ELRONP", "DariVav Idovezarorer (TrueType)", false, false},
    {"WEHAD", "Div Uvurez ED (TrueType)", false, false},
    {"WEHM", "Ruz Izudod Avovevuru (TrueType)", false, false},
};
int16_t FontCount = CatalogueRoom;

void FillCatalogue() {
    FontCount = CatalogueRoom;
    for (int16_t row = 1; row <= FontCount; row++) {
        FontCatalogue[row].Found = false;
        FontCatalogue[row].Installed = false;
    }
}

int16_t FindFontByBase(const ShortText& name) {
    for (int16_t row = 1; row <= FontCount; row++)
        if (SameText(name, FontCatalogue[row].FileBase)) return row;
    return 0;
}
