// console.cpp: console output, line by line.
#include "text/console.h"

#include "platform/platform.h"

void WriteText(const ShortText& text) { DosWriteConsole(text.Chars, text.Length); }

// The bytes up to the NUL, at most 255 of them, as WriteText(TextOf(chars)) would.
void WriteChars(const char* chars) { DosWriteConsole(chars, CharsLength(chars)); }

void WriteChar(uint8_t c) { DosWriteConsole(&c, 1); }

void EndLine() { WriteChars("\r\n"); }

void WriteLine(const char* chars) {
    WriteChars(chars);
    EndLine();
}

void WriteRightAligned(const ShortText& text, int16_t width) {
    WriteText(Spaces((int16_t)(width - text.Length)));
    WriteText(text);
}

void WriteNumber(int16_t value) {
    char digits[8];
    int n = 7;
    digits[n] = 0;
    do {
        digits[--n] = (char)('0' + value % 10);
        value = (int16_t)(value / 10);
    } while (value > 0 && n > 0);
    WriteChars(digits + n);
}
