// fault_shim.h: faults a test sets on the platform calls of the core, through the
// linker's --wrap (only the test program qorval_fault_path_tests is linked so).
// Calls are counted from 1 since the last ResetFaults; 0 means no fault.
#ifndef QORVAL_FAULT_SHIM_H
#define QORVAL_FAULT_SHIM_H

#include <functional>
#include <set>
#include <string>

struct PlatformFaults {
    std::set<int> FailingRenames;  // these DosRename calls fail with error 5
    int FailingDelete = 0;         // this DosDelete call fails with error 5
    int LostWrite = 0;             // this DosWrite reports every byte written and stores none
    int BreakAt = 0;               // this DosTakeBreak call says a Ctrl-Break came
    // An open for reading of a name that ends with OpenFailingFor fails with OpenError.
    std::string OpenFailingFor;
    int OpenError = 0;
    // A read into a file block of a file opened under a name that ends with
    // ShortReadOf gives half of what it read, as a read of a file cut short does.
    std::string ShortReadOf;
    // Done at this DosTakeBreak call: another program at work while the run is.
    int ChangeAt = 0;
    std::function<void()> Change;
    int Renames = 0, Deletes = 0, Writes = 0, BreakQueries = 0;
};

extern PlatformFaults Faults;

void ResetFaults();

#endif
