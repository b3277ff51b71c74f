// copy_buffer.h: the read-ahead that DosRead keeps in the check buffer (private
// to platform/dos).
#ifndef QORVAL_COPY_BUFFER_H
#define QORVAL_COPY_BUFFER_H

#include <stdint.h>

// A read as function 3Fh gives it, from the bytes read ahead of the handle's
// position: the check buffer is filled by one DOS read of its whole size at a
// time, so a file is read in as many calls as the buffer's size goes into it.
// Only one handle's bytes are held; reading another handle gives them up.
uint16_t ReadAhead(uint16_t handle, void* buffer, uint16_t count, uint16_t* done);
// Another call on the handle: DOS's position is moved back to the program's.
void ForgetReadAhead(uint16_t handle);
// The handle is being closed: its bytes go, without a call.
void CloseReadAhead(uint16_t handle);

// Writes of a file that the drive is known to hold are written behind: held at
// the start of the copy buffer and handed to DOS in one write when the buffer is
// full, at the file's close or commit, at a write or read of it that does not go
// behind, at any other use of the copy buffer, and before a call on a name (which
// may be the file's). True when a write of `count` bytes can go behind (the block
// from DOS is there and holds it).
bool CanWriteBehind(uint16_t count);
// Holds the bytes (after the held ones, or after handing those of another handle
// to DOS): 0, or the error of handing the held ones to DOS.
uint16_t WriteBehind(uint16_t handle, const void* bytes, uint16_t count);
// Hands the held bytes to DOS: 0, DOS's error, or 101 (a disk write error) when it
// took fewer, as for a short write.
uint16_t FlushWriteBehind();
// The same, only when the held bytes are the handle's.
uint16_t FlushWriteBehindOf(uint16_t handle);

#endif
