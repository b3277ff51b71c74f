// hebrew_glyphs.h: the program's own glyphs of the Hebrew letters of code page 862.
#ifndef QORVAL_HEBREW_GLYPHS_H
#define QORVAL_HEBREW_GLYPHS_H

#include <stdint.h>

const uint8_t HebrewFirstCode = 0x80;  // alef; the letters run to 9Ah, tav
const uint8_t HebrewLetterCount = 27;

// The `height` scan lines (16, 14 or 8) of letter `letter` (0 for alef), one byte
// a line, the leftmost dot in the high bit.
void HebrewGlyphLines(uint8_t letter, uint8_t height, uint8_t* out);
// All 27 letters of 16 lines, one after another: the table itself.
const uint8_t* HebrewGlyphTable16();

#endif
