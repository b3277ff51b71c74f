// fault_layer.cpp: a test-only layer between the core and the host platform that
// counts the platform calls that can fail and, when told, fails one of them or
// stops the program dead right after it (a power cut).
//
// The host platform is compiled for this program with its failing calls renamed
// (DosRead becomes RealDosRead, and so on; see CMakeLists.txt), so every call the
// core makes lands here first. Settings come from the environment:
//   QORVAL_FAULT=K:WHAT   the K-th call (counted from 1) fails with WHAT: a DOS error
//                         number (2, 3, 4, 5, 6, 18), "short" (a write stores half its
//                         bytes and reports that: a full disk), or "cut" (the call
//                         runs, then the program ends at once with _exit, nothing
//                         flushed or closed). Without it every call runs normally.
//   QORVAL_FAULT_LOG=FILE the layer writes there, at the end of the run, one line
//                         "calls N" and then one line per call, "K NAME ARGUMENT".
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"

// The host platform's own calls, renamed (C names, as platform.h gives them).
extern "C" {
uint16_t RealDosFindFirst(const char* pattern, uint8_t mask, DosFoundEntry* entry);
uint16_t RealDosFindNext(DosFoundEntry* entry);
uint16_t RealDosGetAttributes(const char* name, uint8_t* attr);
uint16_t RealDosMakeDirectory(const char* name);
uint16_t RealDosExpandPath(const char* name, char out[DosNameCapacity]);
uint16_t RealDosOpenForReading(const char* name, uint16_t* handle);
uint16_t RealDosOpenForWriting(const char* name, uint16_t* handle);
uint16_t RealDosCreate(const char* name, uint16_t* handle);
uint16_t RealDosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t* done);
uint16_t RealDosWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done);
uint16_t RealDosClose(uint16_t handle);
uint16_t RealDosDelete(const char* name);
uint16_t RealDosRename(const char* from, const char* to);
uint16_t RealDosCommit(uint16_t handle);
[[noreturn]] void RealDosExit(uint8_t code);
}

// What the chosen call does instead of its normal work.
enum class FaultKind { None, Error, ShortWrite, PowerCut };

static unsigned long CallCount;
static unsigned long FaultAt;
static FaultKind Kind = FaultKind::None;
static uint16_t FaultError;
static bool SettingsRead;
static std::string Trace;  // one line per call, for the log

static void ReadSettings() {
    SettingsRead = true;
    const char* setting = std::getenv("QORVAL_FAULT");
    if (!setting || !*setting) return;
    char* rest;
    FaultAt = std::strtoul(setting, &rest, 10);
    if (FaultAt == 0 || *rest != ':') {
        std::fprintf(stderr, "QORVAL_FAULT wants K:WHAT, not %s\n", setting);
        std::_Exit(120);
    }
    const char* what = rest + 1;
    if (std::strcmp(what, "short") == 0) {
        Kind = FaultKind::ShortWrite;
    } else if (std::strcmp(what, "cut") == 0) {
        Kind = FaultKind::PowerCut;
    } else {
        Kind = FaultKind::Error;
        FaultError = (uint16_t)std::strtoul(what, &rest, 10);
        if (FaultError == 0 || *rest) {
            std::fprintf(stderr, "QORVAL_FAULT: unknown fault %s\n", what);
            std::_Exit(120);
        }
    }
}

static void WriteLog() {
    const char* path = std::getenv("QORVAL_FAULT_LOG");
    if (!path || !*path) return;
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return;
    std::string text = "calls " + std::to_string(CallCount) + "\n" + Trace;
    const char* bytes = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = write(fd, bytes, left);
        if (n <= 0) break;
        bytes += n;
        left -= (size_t)n;
    }
    close(fd);
}

// Counts one call; true when this is the call to fail (with an error or a short write).
static bool Counted(const char* name, const std::string& argument) {
    if (!SettingsRead) ReadSettings();
    CallCount++;
    Trace += std::to_string(CallCount) + " " + name + " " + argument + "\n";
    return CallCount == FaultAt && (Kind == FaultKind::Error || Kind == FaultKind::ShortWrite);
}

static std::string HandleText(uint16_t handle) { return "#" + std::to_string(handle); }

// After the call has run: the power cut, when this is its call.
static uint16_t After(uint16_t result) {
    if (CallCount == FaultAt && Kind == FaultKind::PowerCut) {
        WriteLog();
        _exit(121);
    }
    return result;
}

uint16_t DosFindFirst(const char* pattern, uint8_t mask, DosFoundEntry* entry) {
    if (Counted("DosFindFirst", pattern)) return FaultError;
    return After(RealDosFindFirst(pattern, mask, entry));
}

uint16_t DosFindNext(DosFoundEntry* entry) {
    if (Counted("DosFindNext", "")) return FaultError;
    return After(RealDosFindNext(entry));
}

uint16_t DosGetAttributes(const char* name, uint8_t* attr) {
    if (Counted("DosGetAttributes", name)) return FaultError;
    return After(RealDosGetAttributes(name, attr));
}

uint16_t DosMakeDirectory(const char* name) {
    if (Counted("DosMakeDirectory", name)) return FaultError;
    return After(RealDosMakeDirectory(name));
}

uint16_t DosExpandPath(const char* name, char out[DosNameCapacity]) {
    if (Counted("DosExpandPath", name)) {
        out[0] = 0;
        return FaultError;
    }
    return After(RealDosExpandPath(name, out));
}

uint16_t DosOpenForReading(const char* name, uint16_t* handle) {
    if (Counted("DosOpenForReading", name)) return FaultError;
    return After(RealDosOpenForReading(name, handle));
}

uint16_t DosOpenForWriting(const char* name, uint16_t* handle) {
    if (Counted("DosOpenForWriting", name)) return FaultError;
    return After(RealDosOpenForWriting(name, handle));
}

uint16_t DosCreate(const char* name, uint16_t* handle) {
    if (Counted("DosCreate", name)) return FaultError;
    return After(RealDosCreate(name, handle));
}

uint16_t DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t* done) {
    if (Counted("DosRead", HandleText(handle))) {
        *done = 0;
        return FaultError;
    }
    return After(RealDosRead(handle, buffer, count, done));
}

uint16_t DosWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done) {
    if (Counted("DosWrite", HandleText(handle) + " " + std::to_string(count))) {
        *done = 0;
        if (Kind == FaultKind::Error) return FaultError;
        // A full disk: the first half of the bytes fit, the call reports them and
        // no error, as DOS does. (A write of no bytes would cut the file: skip it.)
        uint16_t half = (uint16_t)(count / 2);
        return half > 0 ? RealDosWrite(handle, buffer, half, done) : 0;
    }
    return After(RealDosWrite(handle, buffer, count, done));
}

uint16_t DosClose(uint16_t handle) {
    if (Counted("DosClose", HandleText(handle))) return FaultError;
    return After(RealDosClose(handle));
}

uint16_t DosDelete(const char* name) {
    if (Counted("DosDelete", name)) return FaultError;
    return After(RealDosDelete(name));
}

uint16_t DosRename(const char* from, const char* to) {
    if (Counted("DosRename", std::string(from) + " " + to)) return FaultError;
    return After(RealDosRename(from, to));
}

uint16_t DosCommit(uint16_t handle) {
    if (Counted("DosCommit", HandleText(handle))) return FaultError;
    return After(RealDosCommit(handle));
}

void DosExit(uint8_t code) {
    WriteLog();
    RealDosExit(code);
}
