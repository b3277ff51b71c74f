// interrupts.h: the program's own INT 23h and INT 24h handlers (private to
// platform/dos).
#ifndef QORVAL_DOS_INTERRUPTS_H
#define QORVAL_DOS_INTERRUPTS_H

#include <stdint.h>

// Installs the handlers; the vectors DOS had are saved. A critical error is shown
// on the screen when standard output is the screen, and asked about when standard
// input is the keyboard too.
void InstallHandlers(bool screen, bool keyboard);
// The saved INT 23h and INT 24h vectors back in place (once; later calls do nothing).
void RestoreHandlers();

// True when the vector of interrupt `number` points at this program's code.
bool VectorIsOwn(uint8_t number);

#endif
