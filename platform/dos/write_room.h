// write_room.h: how much of a write a FAT drive can really store (private to
// platform/dos).
#ifndef QORVAL_WRITE_ROOM_H
#define QORVAL_WRITE_ROOM_H

#include <stdint.h>

// The part of `count` bytes, written at the handle's position, that fits in the
// file's clusters and the drive's free ones: `count` itself for a device or
// when the drive cannot tell. The drive's free space is asked again only when
// what was learned before, less the program's own writes since, may not hold it.
uint16_t RoomForWrite(uint16_t handle, uint16_t count);

// A handle was closed or newly opened: what was learned of the one before goes.
void ForgetHandle(uint16_t handle);
// A file was made under `handle` on drive `drive` (0 = A:): RoomForWrite knows it
// for a file without asking.
void NoteFileMade(uint16_t handle, uint8_t drive);
// A write that did not ask RoomForWrite (the console's) moved `count` bytes.
void NoteWrite(uint16_t count);
// A directory entry was made (a create or a rename): the directory may have
// taken a cluster.
void NoteNewEntry();
// A directory is being made: it takes a cluster, and its parent may take one.
void NoteDirectoryMade();
// Free space the program cannot account for (a critical error): asked again at
// the next write.
void ForgetFreeSpace();

#endif
