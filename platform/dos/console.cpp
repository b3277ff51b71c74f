// console.cpp: console output through handle 1 and keys through function 07h.
#include "platform/dos/dos_calls.h"
#include "platform/platform.h"

void DosWriteConsole(const void* bytes, uint16_t count) {
    DosRegisters r = {.ax = 0x4000, .bx = 1, .cx = count, .dx = Near(bytes)};
    CallDos(r);
}

// True when standard input is a file whose end has been reached. Function 07h
// would then wait for ever (or return garbage), so such a read gives Ctrl-C.
static bool InputExhausted() {
    DosRegisters info = {.ax = 0x4400};
    if (CallDos(info) || (info.dx & 0x80)) return false;  // a device: the keyboard
    DosRegisters status = {.ax = 0x4406};
    if (CallDos(status)) return true;
    return (status.ax & 0xFF) == 0;
}

uint8_t DosReadKey() {
    if (InputExhausted()) return 3;
    DosRegisters r = {.ax = 0x0700};
    CallDos(r);
    return (uint8_t)r.ax;
}
