// write_room.h: how much of a write a FAT drive can really store (private to
// platform/dos).
#ifndef QORVAL_WRITE_ROOM_H
#define QORVAL_WRITE_ROOM_H

#include <stdint.h>

// The part of `count` bytes, written at the handle's position, that fits in the
// file's clusters and the drive's free ones: `count` itself for a device or
// when the drive cannot tell.
uint16_t RoomForWrite(uint16_t handle, uint16_t count);

#endif
