// write_room.cpp: the room a write has on its drive. DOSBox's FAT driver gives
// the full count back for a write that finds no free cluster and puts the bytes
// in a sector no file owns, where reading the file back finds them again; so
// DosWrite hands DOS only what fits, and a full disk is a short write here as it
// is on MS-DOS.
#include "platform/dos/write_room.h"

#include "platform/dos/dos_calls.h"

// The last handle found to be a file, and its drive (0 = A:); no handle is FFFFh.
static uint16_t FileHandle = 0xFFFF;
static uint8_t FileDrive;

// What the last free-space query learned of a drive (KnownDrive 0: nothing; else
// the drive's number + 1), lowered since then by the most that every write and
// every new directory entry of the program could have taken. So KnownFree never
// exceeds the drive's free clusters (nothing else writes while the program runs;
// a delete only frees clusters), and a write it holds needs no query.
static uint8_t KnownDrive;
static uint16_t KnownFree;
static uint32_t KnownCluster;

static void LowerKnownFree(uint32_t clusters) {
    KnownFree = clusters < KnownFree ? (uint16_t)(KnownFree - clusters) : 0;
}

void ForgetHandle(uint16_t handle) {
    if (handle == FileHandle) FileHandle = 0xFFFF;
}

void NoteFileMade(uint16_t handle, uint8_t drive) {
    FileHandle = handle;
    FileDrive = drive;
}

void NoteNewEntry() { LowerKnownFree(1); }  // a directory may grow by a cluster

void NoteDirectoryMade() { LowerKnownFree(2); }  // its own cluster, and its parent's growth

// A write of `count` bytes takes at most count / cluster + 2 new clusters.
void NoteWrite(uint16_t count) {
    if (KnownDrive != 0) LowerKnownFree(count / KnownCluster + 2);
}

void ForgetFreeSpace() { KnownDrive = 0; }

// Moves the handle's position (INT 21h 42h, `how` 0 from the start, 1 from
// here, 2 from the end) and gives the new one.
static bool Seek(uint16_t handle, uint8_t how, uint32_t offset, uint32_t* at) {
    DosRegisters r = {.ax = (uint16_t)(0x4200 | how), .bx = handle,
                      .cx = (uint16_t)(offset >> 16), .dx = (uint16_t)offset};
    if (CallDos(r)) return false;
    *at = (uint32_t)r.dx << 16 | r.ax;
    return true;
}

// The room of a write of `count` bytes that the free clusters alone may not
// hold: what the file's last cluster still has, and the free ones.
static uint16_t RoomNearFull(uint16_t handle, uint16_t count) {
    uint32_t position, size, back;
    if (!Seek(handle, 1, 0, &position) || !Seek(handle, 2, 0, &size) ||
        !Seek(handle, 0, position, &back))
        return count;
    uint32_t allocated = (size + KnownCluster - 1) / KnownCluster * KnownCluster;
    uint32_t room = allocated + (uint32_t)KnownFree * KnownCluster;
    if (position + count <= room) return count;
    return room > position ? (uint16_t)(room - position) : 0;
}

// True when what is known of the file's drive holds a write of `count` bytes.
static bool KnownToHold(uint16_t count) {
    return KnownDrive == FileDrive + 1 &&
           (uint32_t)KnownFree * KnownCluster >= (uint32_t)count + 2 * KnownCluster;
}

__attribute__((noinline)) uint16_t RoomForWrite(uint16_t handle, uint16_t count) {
    if (handle != FileHandle) {
        uint16_t info;  // a device, or no answer: the whole count
        if (!DeviceInformation(handle, &info) || (info & InfoIsDevice)) return count;
        FileHandle = handle;
        FileDrive = (uint8_t)(info & 0x3F);
    }
    uint8_t drive = (uint8_t)(FileDrive + 1);
    if (!KnownToHold(count)) {
        KnownDrive = 0;
        DosRegisters space = {.ax = 0x3600, .dx = drive};
        CallDos(space);  // AX sectors per cluster (FFFFh: no such drive), BX free, CX bytes
        if (space.ax == 0xFFFF || space.ax == 0 || space.cx == 0) return count;
        KnownDrive = drive;
        KnownFree = space.bx;
        KnownCluster = (uint32_t)space.ax * space.cx;
        // The free clusters alone hold it: no need to learn where the file ends.
        if ((uint32_t)KnownFree * KnownCluster < count) count = RoomNearFull(handle, count);
    }
    NoteWrite(count);
    return count;
}
