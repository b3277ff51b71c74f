// console.cpp: console output through handle 1 and keys through function 07h.
// Output is held in the console's room beside the file blocks (console.h), taken
// with them at the first output, and written out before every key read, at the
// exit and when the room is full, so the screen and a redirected file get the same
// bytes in the same order as with one write per piece, in far fewer DOS calls.
// Without the room (DOS had too little memory) each piece is written at once.
#include "platform/dos/console.h"
#include "platform/dos/dos_calls.h"
#include "platform/dos/hebrew_glyphs.h"
#include "platform/dos/screen_font.h"
#include "platform/dos/system.h"
#include "platform/dos/write_room.h"
#include "platform/platform.h"

static uint16_t RoomSegment;  // the console's room, or 0
static uint16_t ConsoleHeld;

void NoteConsoleRoom(uint16_t segment) { RoomSegment = segment; }

// Standard output may be redirected to a file on the drive the program writes.
// The bytes are at `segment`:`offset`.
static void WriteHandle1(uint16_t segment, uint16_t offset, uint16_t count) {
    NoteWrite(count);
    uint16_t ax = 0x4000, bx = 1;
    asm volatile("pushw %%ds\n\tmovw %[segment], %%ds\n\tint $0x21\n\tpopw %%ds"
                 : "+a"(ax), "+b"(bx), "+c"(count), "+d"(offset)
                 : [segment] "r"(segment)
                 : "memory", "cc");
}

static uint16_t DataSegment() {
    uint16_t ds;
    asm("movw %%ds, %0" : "=r"(ds));
    return ds;
}

void DosFlushConsole() {
    if (ConsoleHeld == 0) return;
    uint16_t count = ConsoleHeld;
    ConsoleHeld = 0;  // first, so a handler that flushes again writes nothing twice
    WriteHandle1(RoomSegment, 0, count);
}

// Inside a critical error handler handle writes are not allowed: the held bytes go
// out one by one through function 06h (02h for the byte FFh, which 06h takes as a
// request for input), so the handler's line comes after them on the screen.
void WriteHeldConsoleByCharacters() {
    for (uint16_t i = 0; i < ConsoleHeld; i++) {
        uint8_t c = PeekFar(RoomSegment, i);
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
    DosBlockSize();  // the room, with the file blocks, when DOS has it
    if (count > ConsoleRoomSize - ConsoleHeld) DosFlushConsole();
    if (!RoomSegment || count > ConsoleRoomSize) {
        WriteHandle1(DataSegment(), Near(bytes), count);
        return;
    }
    uintptr_t source = (uintptr_t)bytes, target = ConsoleHeld, n = count;
    asm volatile("pushw %%es\n\tmovw %[segment], %%es\n\trep movsb\n\tpopw %%es"
                 : "+&S"(source), "+&D"(target), "+&c"(n)
                 : [segment] "r"(RoomSegment)
                 : "memory");
    ConsoleHeld = (uint16_t)(ConsoleHeld + count);
}

// Whether standard input is a file, asked at the first key read: it stays what it
// is for the run.
enum class KeyInput : uint8_t { NotAsked, Device, File };
static KeyInput Input;

// A device is the keyboard, read through function 07h. A file is read a byte at a
// time through its handle, whose read of nothing tells its end, where function 07h
// would wait for ever (or return garbage): such a read gives Ctrl-C.
uint8_t DosReadKey() {
    DosFlushConsole();
    if (Input == KeyInput::NotAsked) {
        uint16_t info;
        Input = DeviceInformation(0, &info) && !(info & InfoIsDevice) ? KeyInput::File : KeyInput::Device;
    }
    uint8_t key;
    DosRegisters r = {.ax = 0x0700};
    if (Input == KeyInput::File) r = {.ax = 0x3F00, .bx = 0, .cx = 1, .dx = Near(&key)};
    if (CallDos(r) && Input == KeyInput::File) return 3;
    if (Input == KeyInput::Device) return (uint8_t)r.ax;
    return r.ax == 1 ? key : 3;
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
