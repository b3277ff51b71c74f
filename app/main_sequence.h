// main_sequence.h: the program's entry and outermost sequence.
#ifndef QORVAL_MAIN_SEQUENCE_H
#define QORVAL_MAIN_SEQUENCE_H

// Gate, own-name check, scan, banner, listing, installation (or, with "/U", the
// uninstall), closing lines; ends the process with RunExitCode.
[[noreturn]] void RunMain();

#endif
