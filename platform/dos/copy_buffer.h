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

#endif
