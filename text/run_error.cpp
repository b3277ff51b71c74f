// run_error.cpp: the one routine that ends a run after an unexpected failure.
#include "text/run_error.h"

#include "platform/platform.h"

static RunErrorCleanUp CleanUp;

void SetRunErrorCleanUp(RunErrorCleanUp cleanUp) { CleanUp = cleanUp; }

void RunTimeError(uint16_t code, const char* place) {
    if (RunErrorCleanUp cleanUp = CleanUp) {
        CleanUp = nullptr;  // a failure inside the clean-up ends the run plainly
        cleanUp();
    }
    char line[80] = "Runtime error 000 at ";
    line[14] = (char)('0' + code / 100 % 10);
    line[15] = (char)('0' + code / 10 % 10);
    line[16] = (char)('0' + code % 10);
    uint16_t n = 21;
    while (*place && n < sizeof line - 3) line[n++] = *place++;
    line[n++] = '.';
    line[n++] = '\r';
    line[n++] = '\n';
    DosWriteConsole(line, n);
    DosExit((uint8_t)code);
}
