// console.cpp: console output, line by line, and the screen rows it takes, for
// the page pause; words on the error stream; keys.
#include "text/console.h"

#include "platform/platform.h"

// DOS's console: 25 rows of 80 columns, and a row that is written full wraps at
// once, so the line end after 80 characters begins one more row.
const uint8_t ScreenColumns = 80;
// The rows a page may end with its first row still on the screen's top row: the
// 25th holds the cursor.
const uint16_t PageRows = 24;
const uint8_t CtrlC = 3;

static const char MorePrompt[] = "-- more --";
static const char MoreWiped[] = "\r          \r";

static bool PagePauses;     // asked for, and the console is a person's
static uint16_t RowsEnded;  // since the page began
static uint8_t Column;      // of the cursor in its row

// Where the cursor goes as `bytes` reach the screen: a carriage return goes back
// to the row's start, a line feed ends the row, a printable byte takes a column.
static void FollowCursor(const uint8_t* bytes, uint16_t count) {
    for (uint16_t i = 0; i < count; i++) {
        uint8_t b = bytes[i];
        if (b == '\r') {
            Column = 0;
        } else if (b == '\n') {
            RowsEnded++;
        } else if (b >= ' ' && ++Column == ScreenColumns) {
            Column = 0;
            RowsEnded++;
        }
    }
}

// "-- more --" and a key; the prompt is wiped and a new page begins. Ctrl-C
// ends the run: the pause comes before any question, so nothing is changed yet.
static void PauseForKey() {
    DosWriteConsole(MorePrompt, sizeof MorePrompt - 1);
    uint8_t key = DosReadKey();
    if (key == CtrlC) {
        PagePauses = false;
        Column = sizeof MorePrompt - 1;
        SayNothingChanged();
        DosExit(0);
    }
    if (key == 0) DosReadKey();  // a key without a character: its code is no key of its own
    DosWriteConsole(MoreWiped, sizeof MoreWiped - 1);
    RowsEnded = 0;
}

// Every byte for the screen comes here, on its stream, after the pause a full
// page asks for.
static void Put(const void* bytes, uint16_t count, bool toErrors) {
    if (count == 0) return;
    if (PagePauses && RowsEnded >= PageRows) PauseForKey();
    if (toErrors)
        DosWriteError(bytes, count);
    else
        DosWriteConsole(bytes, count);
    FollowCursor((const uint8_t*)bytes, count);
}

void WriteText(const ShortText& text) { Put(text.Chars, text.Length, false); }

// The bytes up to the NUL, at most 255 of them, as WriteText(TextOf(chars)) would.
void WriteChars(const char* chars) { Put(chars, CharsLength(chars), false); }

void WriteChar(uint8_t c) { Put(&c, 1, false); }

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

static void PutError(const char* chars) { Put(chars, CharsLength(chars), true); }

// The console's line left open (a question) is ended on the error stream.
static void StartErrorLine() {
    if (Column > 0) PutError("\r\n");
}

void WriteErrorLine(const char* before, const ShortText& text, const char* after) {
    StartErrorLine();
    PutError(before);
    Put(text.Chars, text.Length, true);
    PutError(after);
    PutError("\r\n");
}

void SayNothingChanged() {
    StartErrorLine();
    PutError("Nothing was changed.\r\n");
}

uint8_t ReadKey() {
    RowsEnded = 0;
    return DosReadKey();
}

void PauseAtFullPages(bool on) { PagePauses = on && DosConsoleIsInteractive(); }
