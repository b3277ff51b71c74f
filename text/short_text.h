// short_text.h: ShortText, the text type of every name, path and line, and the
// operations on it.
//
// A ShortText is a length and at most 255 single-byte characters; positions count
// from 1. Bytes are not interpreted (Hebrew travels as its CP862 bytes). A result
// that would grow past 255 characters is cut at 255. Case folding turns only the
// ASCII letters a to z into A to Z, and a space is the character 32 only.
#ifndef QORVAL_SHORT_TEXT_H
#define QORVAL_SHORT_TEXT_H

#include <stdint.h>

#include "platform/platform.h"

const uint8_t ShortTextCapacity = 255;

struct ShortText {
    uint8_t Length;
    uint8_t Chars[ShortTextCapacity];  // Chars[0] is position 1
};

// The ASCII letter a to z in upper case, every other byte as it is.
uint8_t FoldCase(uint8_t c);
// The number of bytes before the NUL, at most 255 (a ShortText's room).
uint8_t CharsLength(const char* chars);

// Building texts.
ShortText TextOf(const char* chars);  // from NUL-terminated bytes
inline ShortText EmptyText() {
    ShortText text;
    text.Length = 0;
    return text;
}
void AppendText(ShortText& text, const ShortText& more);
void AppendChars(ShortText& text, const char* chars);
void AppendChar(ShortText& text, uint8_t c);
bool SameText(const ShortText& a, const ShortText& b);  // same length and bytes
bool SameText(const ShortText& a, const char* b);
// Same length, and the same bytes with ASCII letters compared without regard to case.
bool SameTextFolded(const ShortText& a, const ShortText& b);
// Copies the text as NUL-terminated bytes, cut to fit `capacity`.
void CopyToChars(const ShortText& text, char* out, uint16_t capacity);

// A text as the NUL-terminated DOS name the platform calls take, cut to fit.
struct DosNameChars {
    char Chars[DosNameCapacity];
};
DosNameChars AsDosName(const ShortText& text);

// Position of the first / the last occurrence of `c`; 0 when there is none.
int FirstPosition(const ShortText& text, uint8_t c);
int LastPosition(const ShortText& text, uint8_t c);

// The characters from position `from` to `to`, both included; empty when from > to.
// Positions outside the text are clamped to it.
ShortText SubText(const ShortText& text, int from, int to);

// Position of the first occurrence of `pattern` at or after `from`, ASCII letters
// compared without regard to case; 0 when there is none. An empty pattern gives
// `from` itself. A start below 1 counts as 1.
int FindTextFrom(const ShortText& pattern, const ShortText& text, int from);
int FindText(const ShortText& pattern, const ShortText& text);
int FindText(const char* pattern, const ShortText& text);

ShortText UpperText(const ShortText& text);
void FoldText(ShortText& text);  // the same, in place

// Removes the leading spaces of an INI line; true when it then carries anything
// but a ";" comment. A blank line is left exactly as it was.
bool TrimAndTestLine(ShortText& line);

// Removes the first `count` characters (at most the text's length).
void DropFirst(ShortText& text, uint8_t count);
// Removes the last occurrence of `c` and everything after it.
void CutFromLast(ShortText& text, uint8_t c);
// Removes everything up to and including the first occurrence of `c`.
void DropThroughFirst(ShortText& text, uint8_t c);
// Removes everything up to and including the last occurrence of `c`.
void DropThroughLast(ShortText& text, uint8_t c);

// The decimal digits of `value` in exactly `width` characters with leading zeros;
// digits that do not fit are dropped. A negative value counts as 0, a negative
// width as 0.
ShortText ZeroPadded(int value, int width);

// `n` spaces (none for n below 1, at most 255).
ShortText Spaces(int n);

#endif
