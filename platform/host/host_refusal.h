// host_refusal.h: the host edition's own refusals (a bad option, a drive it cannot
// use, a temporary folder it cannot write): one line on standard error and an exit
// code of their own, none of them a code of the program's table.
#ifndef QORVAL_HOST_REFUSAL_H
#define QORVAL_HOST_REFUSAL_H

#include <string>

// The exit codes, in the ranges of sysexits.h.
const int ExitUsage = 64;            // a bad option or value; one volume under two letters
const int ExitDataUnusable = 65;     // an image or a folder in a form it cannot work on
const int ExitNoInput = 66;          // a drive folder, image, partition or --cd that is not there
const int ExitToolMissing = 69;      // mtools cannot be run
const int ExitTemporaryFolder = 73;  // $TMPDIR (or /tmp) cannot be used
const int ExitInUse = 75;            // an image another program holds locked or has open

// A refusal: its exit code and its line, without the "qorval: " before it.
struct HostRefusal {
    int Code = 0;
    std::string Text;
};

// The name the refusal lines begin with (the program's own name, argv[0]'s last part).
void SetRefusingName(const std::string& name);

// Ends the program with the refusal at once: its line, "Try 'qorval --help'" after
// a usage error, its exit code. For refusals before the program runs.
[[noreturn]] void RefuseRun(const HostRefusal& refusal);

// A refusal met inside a platform call while the program runs: the call fails with
// a DOS error, so that the program ends through its own runtime error (which removes
// what it left half made); its ending then gives this line and code instead of the
// runtime error's code. The first one kept stands.
void RefuseAtEnd(const HostRefusal& refusal);
// Gives the refusal kept, if there is one, as the program ends.
void EndWithRefusalKept();

#endif
