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
static uint16_t Column;     // of the cursor in its row

static void PauseForKey();

// Every byte for the screen comes here, on its stream, after the pause a full
// page asks for.
static void Put(const void* bytes, uint16_t count, bool toErrors) {
    if (PagePauses && RowsEnded >= PageRows) PauseForKey();
    if (toErrors)
        DosWriteError(bytes, count);
    else
        DosWriteConsole(bytes, count);
}

// Bytes that each take a column (the core's texts hold no line ends): a row
// written full ends at once.
static void PutText(const void* bytes, uint8_t count, bool toErrors) {
    if (count == 0) return;
    Put(bytes, count, toErrors);
    Column = (uint16_t)(Column + count);
    while (Column >= ScreenColumns) {
        Column = (uint16_t)(Column - ScreenColumns);
        RowsEnded++;
    }
}

static void PutLineEnd(bool toErrors) {
    Put("\r\n", 2, toErrors);
    Column = 0;
    RowsEnded++;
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

void WriteText(const ShortText& text) { PutText(text.Chars, text.Length, false); }

// The bytes up to the NUL, at most 255 of them, as WriteText(TextOf(chars)) would.
void WriteChars(const char* chars) { PutText(chars, CharsLength(chars), false); }

// The bell takes no column.
void WriteChar(uint8_t c) {
    if (c < ' ')
        Put(&c, 1, false);
    else
        PutText(&c, 1, false);
}

void EndLine() { PutLineEnd(false); }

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

// Bytes added to a line being made, as many as its 255 bytes have room for.
static uint8_t AddToLine(uint8_t* line, uint8_t length, const void* bytes, uint8_t count) {
    if (count > ShortTextCapacity - length) count = (uint8_t)(ShortTextCapacity - length);
    __builtin_memcpy(line + length, bytes, count);
    return (uint8_t)(length + count);
}

// One line on the error stream, `before`, `text` and `after`, in one write: the
// console's line left open (a question) is ended there first.
void WriteErrorLine(const char* before, const ShortText& text, const char* after) {
    if (Column > 0) PutLineEnd(true);
    uint8_t line[ShortTextCapacity + 2];
    uint8_t length = AddToLine(line, 0, before, CharsLength(before));
    length = AddToLine(line, length, text.Chars, text.Length);
    length = AddToLine(line, length, after, CharsLength(after));
    line[length] = '\r';
    line[length + 1] = '\n';
    Put(line, (uint16_t)(length + 2), true);
    RowsEnded = (uint16_t)(RowsEnded + 1 + length / ScreenColumns);
}

void SayNothingChanged() { WriteErrorLine("Nothing was changed.", ShortText{}, ""); }

uint8_t ReadKey() {
    RowsEnded = 0;
    return DosReadKey();
}

void PauseAtFullPages(bool on) { PagePauses = on && DosConsoleIsInteractive(); }
