// console.cpp: console output through handle 1 and keys through function 07h.
#include "platform/platform.h"
#include "platform/dos/dos_calls.h"

void DosWriteConsole(const void* bytes, uint16_t count) {
    DosRegisters r = {0x4000, 1, count, Near(bytes), 0, 0};
    CallDos(r);
}

// True when standard input is a file whose end has been reached. Function 07h
// would then wait for ever (or return garbage), so such a read gives Ctrl-C.
static bool InputExhausted() {
    DosRegisters info = {0x4400, 0, 0, 0, 0, 0};
    if (CallDos(info) || (info.dx & 0x80)) return false;  // a device: the keyboard
    DosRegisters status = {0x4406, 0, 0, 0, 0, 0};
    if (CallDos(status)) return true;
    return (status.ax & 0xFF) == 0;
}

uint8_t DosReadKey() {
    if (InputExhausted()) return 3;
    DosRegisters r = {0x0700, 0, 0, 0, 0, 0};
    CallDos(r);
    return (uint8_t)r.ax;
}
