// write_room.cpp: the room a write has on its drive. DOSBox's FAT driver gives
// the full count back for a write that finds no free cluster and puts the bytes
// in a sector no file owns, where reading the file back finds them again; so
// DosWrite hands DOS only what fits, and a full disk is a short write here as it
// is on MS-DOS.
#include "platform/dos/write_room.h"

#include "platform/dos/dos_calls.h"

// Moves the handle's position (INT 21h 42h, `how` 0 from the start, 1 from
// here, 2 from the end) and gives the new one.
static bool Seek(uint16_t handle, uint8_t how, uint32_t offset, uint32_t* at) {
    DosRegisters r = {.ax = (uint16_t)(0x4200 | how), .bx = handle,
                      .cx = (uint16_t)(offset >> 16), .dx = (uint16_t)offset};
    if (CallDos(r)) return false;
    *at = (uint32_t)r.dx << 16 | r.ax;
    return true;
}

uint16_t RoomForWrite(uint16_t handle, uint16_t count) {
    DosRegisters info = {.ax = 0x4400, .bx = handle};
    if (CallDos(info) || (info.dx & 0x80)) return count;  // a device, or no answer
    DosRegisters space = {.ax = 0x3600, .dx = (uint16_t)((info.dx & 0x3F) + 1)};
    CallDos(space);  // AX sectors per cluster (FFFFh: no such drive), BX free, CX bytes
    if (space.ax == 0xFFFF || space.ax == 0 || space.cx == 0) return count;
    uint32_t cluster = (uint32_t)space.ax * space.cx, position, size, back;
    if (!Seek(handle, 1, 0, &position) || !Seek(handle, 2, 0, &size) ||
        !Seek(handle, 0, position, &back))
        return count;
    uint32_t allocated = (size + cluster - 1) / cluster * cluster;
    uint32_t room = allocated + (uint32_t)space.bx * cluster;
    if (position + count <= room) return count;
    return room > position ? (uint16_t)(room - position) : 0;
}
