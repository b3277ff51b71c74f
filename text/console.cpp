// console.cpp: console output. A pending file error ends the run at the next
// piece of output, so that piece never appears.
#include "text/console.h"

#include "platform/platform.h"
#include "text/run_error.h"

void WriteText(const ShortText& text) {
    CheckPendingError();
    DosWriteConsole(text.Chars, text.Length);
}

void WriteChars(const char* chars) { WriteText(TextOf(chars)); }

void WriteChar(uint8_t c) {
    ShortText one;
    one.Length = 1;
    one.Chars[0] = c;
    WriteText(one);
}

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
