// run_error.h: the end of a run after a file operation that was not expected to
// fail: "Runtime error NNN at PLACE." and exit code NNN.
#ifndef QORVAL_RUN_ERROR_H
#define QORVAL_RUN_ERROR_H

#include <stdint.h>

// Error numbers of the run itself; the DOS error codes and the file layer's 100
// and 101 are platform.h's.
const uint16_t ErrorFileNotOpen = 103;
const uint16_t ErrorOutOfMemory = 203;

[[noreturn]] void RunTimeError(uint16_t code, const char* place);

// What a runtime error does first, before its line: the layer that writes files
// leaves no half-written temporary file behind. One routine, set once per run
// (null: nothing).
typedef void (*RunErrorCleanUp)();
void SetRunErrorCleanUp(RunErrorCleanUp cleanUp);

#endif
