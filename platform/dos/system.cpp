// system.cpp: DOS version, own path, PATH, current directory, full paths and the
// command tail through INT 21h and the PSP; the start-up and every ending.
#include "platform/dos/system.h"

#include "platform/dos/console.h"
#include "platform/dos/dos_calls.h"
#include "platform/dos/interrupts.h"
#include "platform/platform.h"

uint16_t PspSegment;

// The environment block's segment, from offset 2Ch of the PSP.
static uint16_t EnvironmentSegment() {
    return (uint16_t)(PeekFar(PspSegment, 0x2C) | (PeekFar(PspSegment, 0x2D) << 8));
}

// Copies the NUL-terminated text at env:offset; returns its length.
static uint16_t CopyFromEnvironment(uint16_t offset, char* out, uint16_t capacity) {
    uint16_t env = EnvironmentSegment();
    uint16_t n = 0;
    for (;;) {
        uint8_t c = PeekFar(env, (uint16_t)(offset + n));
        if (c == 0 || n + 1 >= capacity) break;
        out[n++] = (char)c;
    }
    out[n] = 0;
    return n;
}

uint16_t DosVersion() {
    DosRegisters r = {.ax = 0x3000};
    CallDos(r);
    return r.ax;
}

uint16_t DosOwnPath(char* out, uint16_t capacity) {
    // The strings end with an empty one; a word count and the program's path follow.
    uint16_t env = EnvironmentSegment();
    uint16_t offset = 0;
    while (PeekFar(env, offset) != 0 || PeekFar(env, (uint16_t)(offset + 1)) != 0) offset++;
    return CopyFromEnvironment((uint16_t)(offset + 4), out, capacity);
}

uint16_t DosPathVariable(char* out, uint16_t capacity) {
    static const char Name[] = "PATH=";
    uint16_t env = EnvironmentSegment();
    for (uint16_t offset = 0; PeekFar(env, offset) != 0; offset++) {
        uint16_t k = 0;
        while (Name[k] && PeekFar(env, (uint16_t)(offset + k)) == Name[k]) k++;
        if (!Name[k]) return CopyFromEnvironment((uint16_t)(offset + k), out, capacity);
        while (PeekFar(env, offset) != 0) offset++;  // to the end of this string
    }
    out[0] = 0;
    return 0;
}

uint8_t CurrentDrive = NoDrive;

void DosCurrentDirectory(char out[DosNameCapacity]) {
    DosRegisters r = {.ax = 0x1900};
    CallDos(r);
    CurrentDrive = (uint8_t)r.ax;
    out[0] = (char)('A' + CurrentDrive);
    out[1] = ':';
    out[2] = '\\';
    // Function 47h gives the path from the root without its leading backslash.
    DosRegisters d = {.ax = 0x4700, .si = Near(out + 3)};
    if (CallDos(d)) out[3] = 0;
}

uint16_t DosExpandPath(const char* name, char out[DosNameCapacity]) {
    DosRegisters r = {.ax = 0x6000, .si = Near(name), .di = Near(out)};
    if (CallDos(r)) {
        out[0] = 0;
        return r.ax;
    }
    return 0;
}

uint16_t DosCommandTail(char* out, uint16_t capacity) {
    // PSP offset 80h: the tail's length, then its characters up to a carriage return.
    uint16_t length = PeekFar(PspSegment, 0x80), n = 0;
    while (n < length && n + 1 < capacity) {
        char c = (char)PeekFar(PspSegment, (uint16_t)(0x81 + n));
        if (c == '\r') break;
        out[n++] = c;
    }
    out[n] = 0;
    return n;
}

bool OutputIsScreen;

void DosStartUp() {
    bool screen = OutputIsScreen = (DeviceBits(1) & 0x02) != 0;  // standard output: the screen
    bool keyboard = screen && (DeviceBits(0) & 0x01) != 0;  // standard input: its keyboard
    InstallHandlers(screen, keyboard);
}

// Every ending comes here: the normal end, a runtime error, Ctrl-C and Ctrl-Break.
// Hebrew glyphs the program loaded stay, for its lines left on the screen.
void DosExit(uint8_t code) {
    DosFlushConsole();
    RestoreHandlers();
    DosRegisters r = {.ax = (uint16_t)(0x4C00 | code)};
    CallDos(r);
    for (;;) {
    }
}
