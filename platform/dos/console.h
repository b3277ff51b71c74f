// console.h: what the rest of the DOS port asks of the console output it holds
// (private to platform/dos; the console's own calls are in platform.h).
#ifndef QORVAL_DOS_CONSOLE_H
#define QORVAL_DOS_CONSOLE_H

#include <stdint.h>

// Writes out the console output held so far. Everything that writes to the
// screen other than through DosWriteConsole (a DOS prompt, the exit) calls it first.
extern "C" void DosFlushConsole();
// The same from inside a critical error handler, through the console functions.
void WriteHeldConsoleByCharacters();

// The memory of the file blocks (file_blocks.cpp) holds the console's room too:
// ConsoleRoomSize bytes at `segment`:0, where the output is held.
const uint16_t ConsoleRoomSize = 2048;
void NoteConsoleRoom(uint16_t segment);

#endif
