// fault_shim.cpp: the wrapped platform calls of qorval_fault_path_tests.
#include "tests/unit/fault_shim.h"

#include "platform/platform.h"

PlatformFaults Faults;

void ResetFaults() { Faults = PlatformFaults(); }

// The real calls (--wrap names them __real_<symbol>) and their stand-ins.
extern "C" {
uint16_t __real_DosRename(const char* from, const char* to);
uint16_t __real_DosDelete(const char* name, uint8_t attr);
uint16_t __real_DosWrite(uint16_t handle, const void* buffer, uint16_t count,
                                    uint16_t* done);
uint16_t __real_DosOpenForReading(const char* name, uint16_t* handle);
uint16_t __real_DosReadIntoBlock(uint16_t handle, uint8_t block, uint16_t count, uint16_t* done);

static bool EndsWith(const std::string& text, const std::string& end) {
    return !end.empty() && text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The handle opened last under a name that ShortReadOf ends.
static uint16_t ShortHandle = 0xFFFF;

uint16_t __wrap_DosOpenForReading(const char* name, uint16_t* handle) {
    if (EndsWith(name, Faults.OpenFailingFor)) return (uint16_t)Faults.OpenError;
    uint16_t error = __real_DosOpenForReading(name, handle);
    if (!error && EndsWith(name, Faults.ShortReadOf)) ShortHandle = *handle;
    else if (!error && *handle == ShortHandle) ShortHandle = 0xFFFF;  // another file on that handle
    return error;
}

uint16_t __wrap_DosReadIntoBlock(uint16_t handle, uint8_t block, uint16_t count, uint16_t* done) {
    uint16_t error = __real_DosReadIntoBlock(handle, block, count, done);
    if (!error && handle == ShortHandle && !Faults.ShortReadOf.empty()) *done = (uint16_t)(*done / 2);
    return error;
}

uint16_t __wrap_DosRename(const char* from, const char* to) {
    if (Faults.FailingRenames.count(++Faults.Renames)) return DosErrorAccessDenied;
    return __real_DosRename(from, to);
}

uint16_t __wrap_DosDelete(const char* name, uint8_t attr) {
    if (++Faults.Deletes == Faults.FailingDelete) return DosErrorAccessDenied;
    return __real_DosDelete(name, attr);
}

uint16_t __wrap_DosWrite(uint16_t handle, const void* buffer, uint16_t count,
                                    uint16_t* done) {
    if (++Faults.Writes == Faults.LostWrite) {
        *done = count;
        return 0;
    }
    return __real_DosWrite(handle, buffer, count, done);
}

bool __wrap_DosTakeBreak() {
    ++Faults.BreakQueries;
    if (Faults.BreakQueries == Faults.ChangeAt && Faults.Change) Faults.Change();
    return Faults.BreakQueries == Faults.BreakAt;
}
}
