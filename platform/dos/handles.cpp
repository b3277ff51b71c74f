// handles.cpp: reads, writes, commit and close on DOS handles through INT 21h, and
// whether a handle is a device.
#include "platform/dos/copy_buffer.h"
#include "platform/dos/dos_calls.h"
#include "platform/dos/parked_file.h"
#include "platform/dos/write_room.h"
#include "platform/platform.h"

// The file opened for reading last, while it has not been read (ReadName, when
// its name fits); the parked one, which is that file too.
const uint16_t NoHandle = 0xFFFF, ReadNameRoom = 80;
static uint16_t ReadHandle = NoHandle, ParkedHandle = NoHandle;
static char ReadName[ReadNameRoom];

void NoteOpenedForReading(uint16_t handle, const char* name) {
    ReadHandle = NoHandle;
    uint16_t n = 0;
    for (; name[n]; n++)
        if (n + 1 == ReadNameRoom) return;
    for (uint16_t i = 0; i <= n; i++) ReadName[i] = name[i];
    ReadHandle = handle;
}

void NoteRead(uint16_t handle) {
    if (handle == ReadHandle) ReadHandle = NoHandle;
}

static uint16_t CloseNow(uint16_t handle) {
    uint16_t held = FlushWriteBehindOf(handle);
    CloseReadAhead(handle);
    ForgetHandle(handle);
    DosRegisters r = {.ax = 0x3E00, .bx = handle};
    uint16_t error = ErrorCode(CallDos(r), r);
    return held ? held : error;
}

void CloseParkedFile() {
    if (ParkedHandle == NoHandle) return;
    uint16_t handle = ParkedHandle;
    ParkedHandle = ReadHandle = NoHandle;
    CloseNow(handle);
}

bool ReuseParkedFile(const char* name, uint16_t* handle) {
    if (ParkedHandle == NoHandle) return false;
    for (uint16_t i = 0; ReadName[i] == name[i]; i++)
        if (name[i] == 0) {
            *handle = ParkedHandle;  // unread: still at the file's start
            ParkedHandle = NoHandle;
            return true;
        }
    return false;
}

// A read comes from the bytes read ahead in the check buffer: a DOS read or write
// costs about the same for 2 KB and for 60 KB.
uint16_t DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t* done) {
    NoteRead(handle);
    return ReadAhead(handle, buffer, count, done);
}

uint16_t DosWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done) {
    *done = 0;
    ForgetReadAhead(handle);
    if (count > 0 && CanWriteBehind(count) && FitsAsKnown(handle, count)) {
        uint16_t error = WriteBehind(handle, buffer, count);
        if (!error) *done = count;
        return error;
    }
    if (uint16_t error = FlushWriteBehind()) return error;
    // A full disk is a short write; a write of nothing would move the file's end.
    if (count > 0 && (count = RoomForWrite(handle, count)) == 0) return 0;
    DosRegisters r = {.ax = 0x4000, .bx = handle, .cx = count, .dx = Near(buffer)};
    bool carry = CallDos(r);
    *done = carry ? 0 : r.ax;
    return ErrorCode(carry, r);
}

// The bytes held behind go to DOS first; their error is the close's. The file
// opened for reading last and not read is parked instead, when none is.
uint16_t DosClose(uint16_t handle) {
    if (handle == ReadHandle && ParkedHandle == NoHandle) {
        ParkedHandle = handle;
        return 0;
    }
    if (handle == ReadHandle) ReadHandle = NoHandle;
    return CloseNow(handle);
}

uint16_t DosCommit(uint16_t handle) {
    if (uint16_t error = FlushWriteBehindOf(handle)) return error;
    DosRegisters r = {.ax = 0x6800, .bx = handle};
    return ErrorCode(CallDos(r), r);
}

bool DosCloseCommits() { return true; }

bool DosIsDevice(uint16_t handle) { return DeviceBits(handle) != 0; }
