// handles.cpp: reads, writes, commit and close on DOS handles through INT 21h, and
// whether a handle is a device.
#include "platform/dos/dos_calls.h"
#include "platform/dos/write_room.h"
#include "platform/platform.h"

uint16_t DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t* done) {
    DosRegisters r = {.ax = 0x3F00, .bx = handle, .cx = count, .dx = Near(buffer)};
    bool carry = CallDos(r);
    *done = carry ? 0 : r.ax;
    return ErrorCode(carry, r);
}

// A full disk is a short write; a write of nothing would move the file's end.
uint16_t DosWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done) {
    *done = 0;
    if (count > 0 && (count = RoomForWrite(handle, count)) == 0) return 0;
    DosRegisters r = {.ax = 0x4000, .bx = handle, .cx = count, .dx = Near(buffer)};
    bool carry = CallDos(r);
    *done = carry ? 0 : r.ax;
    return ErrorCode(carry, r);
}

uint16_t DosClose(uint16_t handle) {
    ForgetHandle(handle);
    DosRegisters r = {.ax = 0x3E00, .bx = handle};
    return ErrorCode(CallDos(r), r);
}

uint16_t DosCommit(uint16_t handle) {
    DosRegisters r = {.ax = 0x6800, .bx = handle};
    return ErrorCode(CallDos(r), r);
}

bool DosCloseCommits() { return true; }

bool DosIsDevice(uint16_t handle) { return DeviceBits(handle) != 0; }
