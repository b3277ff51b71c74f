// handles.cpp: reads, writes, commit and close on DOS handles through INT 21h, and
// whether a handle is a device.
#include "platform/dos/copy_buffer.h"
#include "platform/dos/dos_calls.h"
#include "platform/dos/write_room.h"
#include "platform/platform.h"

// A read comes from the bytes read ahead in the check buffer: a DOS read or write
// costs about the same for 2 KB and for 60 KB.
uint16_t DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t* done) {
    return ReadAhead(handle, buffer, count, done);
}

uint16_t DosWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done) {
    ForgetReadAhead(handle);
    // A full disk is a short write; a write of nothing would move the file's end.
    if (count > 0 && (count = RoomForWrite(handle, count)) == 0) {
        *done = 0;
        return 0;
    }
    DosRegisters r = {.ax = 0x4000, .bx = handle, .cx = count, .dx = Near(buffer)};
    bool carry = CallDos(r);
    *done = carry ? 0 : r.ax;
    return ErrorCode(carry, r);
}

uint16_t DosClose(uint16_t handle) {
    CloseReadAhead(handle);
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
