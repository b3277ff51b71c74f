// console.cpp: console output through handle 1 and keys through function 07h.
// Output is held in a buffer and written out before every key read, at the exit
// and when the buffer is full, so the screen and a redirected file get the same
// bytes in the same order as with one write per piece, in far fewer DOS calls.
#include "platform/dos/console.h"
#include "platform/dos/dos_calls.h"
#include "platform/dos/hebrew_glyphs.h"
#include "platform/dos/screen_font.h"
#include "platform/dos/system.h"
#include "platform/dos/write_room.h"
#include "platform/platform.h"

const uint16_t ConsoleBufferSize = 512;

static uint8_t ConsoleBuffer[ConsoleBufferSize];
static uint16_t ConsoleHeld;

// Standard output may be redirected to a file on the drive the program writes.
static void WriteHandle1(const void* bytes, uint16_t count) {
    NoteWrite(count);
    DosRegisters r = {.ax = 0x4000, .bx = 1, .cx = count, .dx = Near(bytes)};
    CallDos(r);
}

void DosFlushConsole() {
    if (ConsoleHeld == 0) return;
    uint16_t count = ConsoleHeld;
    ConsoleHeld = 0;  // first, so a handler that flushes again writes nothing twice
    WriteHandle1(ConsoleBuffer, count);
}

// Inside a critical error handler handle writes are not allowed: the held bytes go
// out one by one through function 06h (02h for the byte FFh, which 06h takes as a
// request for input), so the handler's line comes after them on the screen.
void WriteHeldConsoleByCharacters() {
    for (uint16_t i = 0; i < ConsoleHeld; i++) {
        uint8_t c = ConsoleBuffer[i];
        DosRegisters r = {.ax = (uint16_t)(c == 0xFF ? 0x0200 : 0x0600), .dx = c};
        CallDos(r);
    }
    ConsoleHeld = 0;
}

// The program's glyphs for the Hebrew letters are loaded when the first of them
// is written, not at start: a run without Hebrew (the usage screen) leaves the
// screen's glyphs as they were. The letters are held with the rest, so the glyphs
// are there before the letters reach the screen.
static bool HebrewWritten;

static void NoteHebrew(const uint8_t* bytes, uint16_t count) {
    for (uint16_t i = 0; i < count; i++) {
        if (bytes[i] >= HebrewFirstCode && bytes[i] < HebrewFirstCode + HebrewLetterCount) {
            HebrewWritten = true;
            LoadHebrewGlyphs();
            return;
        }
    }
}

void DosWriteConsole(const void* bytes, uint16_t count) {
    if (!HebrewWritten) NoteHebrew((const uint8_t*)bytes, count);
    if (count > ConsoleBufferSize - ConsoleHeld) DosFlushConsole();
    if (count > ConsoleBufferSize) {
        WriteHandle1(bytes, count);
        return;
    }
    __builtin_memcpy(ConsoleBuffer + ConsoleHeld, bytes, count);
    ConsoleHeld = (uint16_t)(ConsoleHeld + count);
}

// True when standard input is a file whose end has been reached. Function 07h
// would then wait for ever (or return garbage), so such a read gives Ctrl-C.
static bool InputExhausted() {
    uint16_t info;  // a device is the keyboard
    if (!DeviceInformation(0, &info) || (info & InfoIsDevice)) return false;
    DosRegisters status = {.ax = 0x4406};
    if (CallDos(status)) return true;
    return (status.ax & 0xFF) == 0;
}

uint8_t DosReadKey() {
    DosFlushConsole();
    if (InputExhausted()) return 3;
    DosRegisters r = {.ax = 0x0700};
    CallDos(r);
    return (uint8_t)r.ax;
}

// Handle 2 is the screen when COMMAND.COM redirects standard output; it may be
// a file too, on a drive the program writes. The console output held so far goes
// out first when it is for the screen too: on a redirected standard output the
// order of the two is seen nowhere, and the held bytes wait for a larger write.
void DosWriteError(const void* bytes, uint16_t count) {
    if (OutputIsScreen) DosFlushConsole();
    NoteWrite(count);
    DosRegisters r = {.ax = 0x4000, .bx = 2, .cx = count, .dx = Near(bytes)};
    CallDos(r);
}

// Standard output the screen (asked at start-up) and standard input its keyboard.
bool DosConsoleIsInteractive() { return OutputIsScreen && (DeviceBits(0) & 0x01) != 0; }

// The hint goes to handle 2, which COMMAND.COM leaves on the screen when it
// redirects standard output, in one screen line: "WIN.INI is not in this directory
// nor on the PATH: SET PATH=C:\WINDOWS;%PATH%".
void DosHintFileOffPath(const char* name, const char* directory) {
    DosFlushConsole();
    char line[DosNameCapacity + 64];
    uint16_t n = 0;
    auto put = [&line, &n](const char* text) {
        while (*text && n < sizeof line - 2) line[n++] = *text++;
    };
    put(name);
    put(" is not in this directory nor on the PATH: ");
    if (*directory) {
        put("SET PATH=");
        put(directory);
        put(";%PATH%");
    } else {
        put("add its directory to the PATH");
    }
    put("\r\n");
    DosRegisters r = {.ax = 0x4000, .bx = 2, .cx = n, .dx = Near(line)};
    CallDos(r);
}

// Ctrl-Break: the two flags the program's INT 23h handler (handlers.S) reads and sets.
extern "C" {
volatile uint8_t BreakHeld;     // read by BreakEntry
volatile uint8_t BreakPending;  // set by BreakEntry while breaks are held
}

void DosHoldBreak(bool hold) { BreakHeld = hold; }

bool DosTakeBreak() {
    if (!BreakPending) return false;
    BreakPending = 0;
    return true;
}
