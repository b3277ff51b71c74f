// dos_calls.cpp: the one INT 21h call of the DOS port, and the device word of a
// handle.
#include "platform/dos/dos_calls.h"

__attribute__((noinline)) bool CallDos(DosRegisters& r) {
    bool carry;
    asm volatile("int $0x21"
                 : "=@ccc"(carry), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx),
                   "+S"(r.si), "+D"(r.di)
                 :
                 : "memory");
    return carry;
}

__attribute__((noinline)) bool DeviceInformation(uint16_t handle, uint16_t* info) {
    DosRegisters r = {.ax = 0x4400, .bx = handle};
    if (CallDos(r)) return false;
    *info = r.dx;
    return true;
}

uint16_t DeviceBits(uint16_t handle) {
    uint16_t info;
    return DeviceInformation(handle, &info) && (info & InfoIsDevice) ? info : 0;
}
