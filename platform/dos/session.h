// session.h: what the DOS port sets up before the program runs and puts back at
// every ending, and the Hebrew glyphs it loads for the screen (private to
// platform/dos).
#ifndef QORVAL_DOS_SESSION_H
#define QORVAL_DOS_SESSION_H

#include <stdint.h>

// The program's own INT 23h and INT 24h handlers; the vectors DOS had are saved.
// A critical error is shown on the screen when standard output is the screen, and
// asked about when standard input is the keyboard too.
void InstallHandlers(bool screen, bool keyboard);
// The saved INT 23h and INT 24h vectors back in place (once; later calls do nothing).
void RestoreHandlers();

// True when the vector of interrupt `number` points at this program's code.
bool VectorIsOwn(uint8_t number);

// Hebrew letters in the character generator where the screen needs them
// (standard output the screen, EGA or VGA in a text mode, code page 437 or 850):
// called before the first Hebrew letter is written (once; later calls do
// nothing). They stay after the program, for its lines left on the screen.
void LoadHebrewGlyphs();

// Called by start.S before the program: the handlers.
extern "C" void DosStartUp();
// Standard output is the console's screen (asked once, at start-up).
extern bool OutputIsScreen;

#endif
