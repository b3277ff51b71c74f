// catalogue.cpp: the font table. Rows 1 and 2, 3 and 4, 5 and 6 are the three
// families (a fixed and a proportional face each); the order matters.
#include "model/catalogue.h"

FontEntry FontCatalogue[CatalogueRoom + 1] = {
    {},
    {"NTEXTMON", "Zozizire", {"Mono", 1000, 961, 186, 0, 1186, 0x36, 550, 966, 9},
     false, 10, "Netext", true, false, false, false, 0},
    {"NTXTPRO", "Dururerur", {"Pro", 1000, 961, 186, 0, 1186, 0x07, 392, 1097, 9},
     true, 10, "Netext", true, false, false, false, 0},
    {"ELRONM", "VazoZid Iziduvavi", {"Normal", 1000, 800, 103, 0, 1103, 0x36, 666, 694, 11},
     false, 8, "ElroNet", false, false, false, false, 0},
    {"ELRONP", "DariVav Idovezarorer", {"Normal", 1000, 800, 103, 0, 1103, 0x36, 461, 873, 11},
     true, 10, "ElroNet", false, false, false, false, 0},
    {"WEHAD", "Div Uvurez ED", {"Regular", 2048, 1854, 248, 59, 2296, 0x27, 904, 2142, 11},
     true, 10, "Dud Avoriv", false, false, false, false, 0},
    {"WEHM", "Ruz Izudod Avovevuru", {"Regular", 2048, 1705, 218, 54, 2266, 0x36, 1229, 1664, 11},
     false, 9, "Dud Avoriv", false, false, false, false, 0},
};
int FontCount = CatalogueRoom;

void FillCatalogue() {
    FontCount = CatalogueRoom;
    for (int row = 1; row <= FontCount; row++) {
        FontCatalogue[row].Found = false;
        FontCatalogue[row].Installed = false;
        FontCatalogue[row].Removable = false;
    }
}

int FindFontByBase(const ShortText& name) {
    for (int row = 1; row <= FontCount; row++)
        if (SameText(name, FontCatalogue[row].FileBase)) return row;
    return 0;
}

ShortText DisplayName(int row) {
    ShortText name = EmptyText();
    AppendDisplayName(name, row);
    return name;
}

void AppendDisplayName(ShortText& text, int row) {
    AppendChars(text, FontCatalogue[row].Face);
    AppendChars(text, " (TrueType)");
}

int ProportionalRow(int pair) {
    return FontCatalogue[pair].Proportional ? pair : pair + 1;
}

int FixedRow(int pair) {
    return FontCatalogue[pair].Proportional ? pair + 1 : pair;
}

// The Japanese face name written as its Shift-JIS bytes, as they stand.
#define JAPANESE_FACE "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9"
static const char Font1Entry[] = "Font1=x-sjis," JAPANESE_FACE ",10," JAPANESE_FACE ",10";
static_assert(sizeof Font1Entry - 1 == 38, "the Font1= line is 38 bytes");

ShortText Font1Line() { return TextOf(Font1Entry); }

// One face of the pair in a Font0= entry: ",FACE Euro,SIZE".
static void AppendEuroFace(ShortText& line, const FontEntry& font) {
    AppendChar(line, ',');
    AppendChars(line, font.Face);
    AppendChars(line, " Euro,");
    if (font.Font0Size >= 10) AppendChar(line, (uint8_t)('0' + font.Font0Size / 10));
    AppendChar(line, (uint8_t)('0' + font.Font0Size % 10));
}

ShortText Font0Line(int pair) {
    ShortText line = TextOf("Font0=iso-8859-1");
    AppendEuroFace(line, FontCatalogue[ProportionalRow(pair)]);
    AppendEuroFace(line, FontCatalogue[FixedRow(pair)]);
    return line;
}

uint8_t IntlLineMark(const ShortText& line) {
    bool commented = line.Length > 0 && line.Chars[0] == ';';
    ShortText entry = line;
    DropFirst(entry, commented);
    uint8_t mark = SameText(entry, Font1Entry) ? 8 : 0;
    for (int pair = 1; pair <= 5 && mark == 0; pair += 2)
        if (SameText(entry, Font0Line(pair))) mark = (uint8_t)(1 << (pair / 2));
    return commented ? (uint8_t)(mark << 4) : mark;
}
