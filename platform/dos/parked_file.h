// parked_file.h: a file opened for reading and closed again before any read
// stays open, parked, until the next call that may change an entry or open
// another file (private to platform/dos). Opened again by the same name
// meanwhile, it is the same handle; so an existence test and then the reading of
// the same file cost no close and no open.
#ifndef QORVAL_PARKED_FILE_H
#define QORVAL_PARKED_FILE_H

#include <stdint.h>

// The handle was opened for reading by this name: its close parks it.
void NoteOpenedForReading(uint16_t handle, const char* name);
// A read of the handle (any read: one that moves its position).
void NoteRead(uint16_t handle);
// True, with the parked handle, when it is the file `name`.
bool ReuseParkedFile(const char* name, uint16_t* handle);
void CloseParkedFile();

#endif
