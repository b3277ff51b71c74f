// console.h: console lines as the installer writes them: pieces that may leave a
// line open, line ends of carriage return and line feed, right-aligned fields;
// words on the error stream; keys; and the page pause of a 25-line screen.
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

// One line of words for the person at the screen on the error stream, which a
// redirected standard output does not take: the console text keeps its bytes.
// The line is `before`, `text` and `after`; a console line left open (a question)
// is ended there first.
void WriteErrorLine(const char* before, const ShortText& text, const char* after);
// "Nothing was changed." on the error stream.
void SayNothingChanged();

// One key, without echo (see DosReadKey). The person has seen the screen, so
// a new page begins at the current line.
uint8_t ReadKey();

// Page pauses, on or off (off at start). While on, and both the keys and the
// output are the console, the output stops before a line would scroll the
// first line of the page off a 25-line screen: "-- more --" waits for a key
// (Ctrl-C ends the run with nothing changed), is wiped, and a new page begins.
// Redirected runs never pause.
void PauseAtFullPages(bool on);

#endif
