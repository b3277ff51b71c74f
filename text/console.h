// console.h: console lines as the installer writes them: pieces that may leave a
// line open, line ends of carriage return and line feed, right-aligned fields.
#ifndef QORVAL_CONSOLE_H
#define QORVAL_CONSOLE_H

#include <stdint.h>

#include "text/short_text.h"

void WriteText(const ShortText& text);
void WriteChars(const char* chars);
void WriteChar(uint8_t c);  // one byte, e.g. the bell or an echoed key
void EndLine();
void WriteLine(const char* chars);  // the chars, then the line end
// A value right-aligned in `width` columns: preceded by as many spaces as `width`
// exceeds its length, written whole when longer.
void WriteRightAligned(const ShortText& text, int16_t width);
void WriteNumber(int16_t value);  // decimal, no leading zeros or spaces

#endif
