// main_sequence.h: the program's entry and outermost sequence.
#ifndef QORVAL_MAIN_SEQUENCE_H
#define QORVAL_MAIN_SEQUENCE_H

#include "text/short_text.h"

// The name the program file must carry (any extension).
extern const char ExpectedName[];

// Gate, own-name check, scan, banner, listing, installation, closing lines; ends
// the process with exit code 0.
[[noreturn]] void RunMain();

// The DOS version gate (which may end the run), the run flags cleared and the
// font catalogue filled.
void InitialiseRun();

// The base name of a program path: the file name after the last "\", up to its
// first ".".
ShortText BaseNameOf(const ShortText& ownPath);

#endif
