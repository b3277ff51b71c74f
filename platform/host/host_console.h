// host_console.h: what the rest of the host platform asks of its console.
#ifndef QORVAL_HOST_CONSOLE_H
#define QORVAL_HOST_CONSOLE_H

// Writes out the console output that waits, so that a line on standard error
// comes after it.
void FlushConsoleOutput();
// Writes out the console output that still waits (called as the program ends).
void FinishConsoleOutput();

#endif
