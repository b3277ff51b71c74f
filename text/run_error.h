// run_error.h: the end of a run after a file operation that was not expected to
// fail: "Runtime error NNN at PLACE." and exit code NNN.
#ifndef QORVAL_RUN_ERROR_H
#define QORVAL_RUN_ERROR_H

#include <stdint.h>

// Error numbers of the file layer itself (DOS error codes are used as they are).
const uint16_t ErrorDiskRead = 100;
const uint16_t ErrorDiskWrite = 101;  // also a short write on a full disk
const uint16_t ErrorFileNotOpen = 103;
const uint16_t ErrorOutOfMemory = 203;

[[noreturn]] void RunTimeError(uint16_t code, const char* place);

// An error left pending by an operation that does not test its own calls. The
// first one stays; the next operation that tests for errors ends the run with it.
void SetPendingError(uint16_t code, const char* place);
void CheckPendingError();

// A temporary file that a failure must not leave behind: the run-time error
// closes and deletes it before the run ends.
void RegisterTemporaryFile(uint16_t handle, const char* name);
void TemporaryFileClosed();
void ForgetTemporaryFile();

#endif
