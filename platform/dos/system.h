// system.h: what the DOS port's start-up learns and sets up before the program
// runs (private to platform/dos).
#ifndef QORVAL_DOS_SYSTEM_H
#define QORVAL_DOS_SYSTEM_H

#include <stdint.h>

// Called by start.S before the program: the handlers.
extern "C" void DosStartUp();
// Segment of the program segment prefix, saved by the start-up code.
extern "C" uint16_t PspSegment;
// Standard output is the console's screen (asked once, at start-up).
extern bool OutputIsScreen;
// The current drive (0 = A:) as DosCurrentDirectory found it, which the program
// never changes, or NoDrive before that.
const uint8_t NoDrive = 0xFF;
extern uint8_t CurrentDrive;

#endif
