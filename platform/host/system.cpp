// system.cpp: DOS version, own path, PATH, current directory, path expansion,
// command tail and exit on the host.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/drives.h"
#include "platform/host/host_console.h"
#include "platform/host/host_refusal.h"
#include "platform/host/host_settings.h"
#include "platform/platform.h"

static uint16_t CopyOut(const std::string& s, char* out, uint16_t capacity) {
    size_t n = s.size() < (size_t)capacity - 1 ? s.size() : (size_t)capacity - 1;
    std::memcpy(out, s.data(), n);
    out[n] = 0;
    return (uint16_t)n;
}

uint16_t DosVersion() { return ReportedDosVersion(); }

uint16_t DosOwnPath(char* out, uint16_t capacity) {
    std::string path = FullDosPath(CurrentDirectory());
    if (path.back() != '\\') path += '\\';
    return CopyOut(path + ReportedProgramName(), out, capacity);
}

uint16_t DosPathVariable(char* out, uint16_t capacity) {
    return CopyOut(ReportedPathVariable(), out, capacity);
}

void DosCurrentDirectory(char out[DosNameCapacity]) {
    CopyOut(FullDosPath(CurrentDirectory()), out, DosNameCapacity);
}

uint16_t DosExpandPath(const char* text, char out[DosNameCapacity]) {
    DosName name;
    uint16_t error = ParseDosName(text, false, &name);
    if (error) {
        out[0] = 0;
        return error;
    }
    CopyOut(FullDosPath(name), out, DosNameCapacity);
    return 0;
}

// The host edition takes its settings as options; the DOS command tail is what
// they ask of the program ("/U" for --uninstall).
uint16_t DosCommandTail(char* out, uint16_t capacity) {
    return CopyOut(ReportedCommandTail(), out, capacity);
}

// A refusal of the host's met during the run (a temporary folder that ran out of
// room, two host names DOS sees as one) ends it with its own line and code.
void DosExit(uint8_t code) {
    FinishConsoleOutput();
    std::fflush(stdout);
    EndWithRefusalKept();
    std::exit(code);
}
