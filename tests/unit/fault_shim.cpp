// fault_shim.cpp: the wrapped platform calls of qorval_fault_path_tests.
#include "tests/unit/fault_shim.h"

#include "platform/platform.h"

PlatformFaults Faults;

void ResetFaults() { Faults = PlatformFaults(); }

// The real calls (--wrap names them __real_<symbol>) and their stand-ins, by
// their mangled C++ names.
extern "C" {
uint16_t __real__Z9DosRenamePKcS0_(const char* from, const char* to);
uint16_t __real__Z9DosDeletePKc(const char* name);
uint16_t __real__Z8DosWritetPKvtPt(uint16_t handle, const void* buffer, uint16_t count,
                                    uint16_t* done);

uint16_t __wrap__Z9DosRenamePKcS0_(const char* from, const char* to) {
    if (Faults.FailingRenames.count(++Faults.Renames)) return DosErrorAccessDenied;
    return __real__Z9DosRenamePKcS0_(from, to);
}

uint16_t __wrap__Z9DosDeletePKc(const char* name) {
    if (++Faults.Deletes == Faults.FailingDelete) return DosErrorAccessDenied;
    return __real__Z9DosDeletePKc(name);
}

uint16_t __wrap__Z8DosWritetPKvtPt(uint16_t handle, const void* buffer, uint16_t count,
                                    uint16_t* done) {
    if (++Faults.Writes == Faults.LostWrite) {
        *done = count;
        return 0;
    }
    return __real__Z8DosWritetPKvtPt(handle, buffer, count, done);
}

bool __wrap__Z12DosTakeBreakv() { return ++Faults.BreakQueries == Faults.BreakAt; }
}
