// fault_layer.cpp: a test-only layer between the core and the host platform that
// counts the platform calls that can fail and, when told, fails one of them or
// stops the program dead right after it (a power cut).
//
// The host platform is compiled for this program with the calls of calls.txt
// renamed (DosRead becomes RealDosRead, and so on; see CMakeLists.txt), so every
// call the core makes to one of them lands here first; the host's own calls
// behind them (a read into a file block is a DosRead there) go straight to the renamed
// ones, so each core call counts once. Settings come from the environment:
//   QORVAL_FAULT=K:WHAT   the K-th call (counted from 1) fails with WHAT: a DOS error
//                         number (2, 3, 4, 5, 6, 18, 80), "short" (a write stores half its
//                         bytes and reports that: a full disk; a read reports half of
//                         what it read: a file that holds less than was written),
//                         "lost" (a write stores half its bytes and reports them all,
//                         as a FAT driver that loses a write on a full disk does),
//                         "differ" (a comparison of the file blocks finds them
//                         different), or "cut" (the call runs, then the program
//                         ends at once with _exit, nothing flushed or closed). A fault
//                         the K-th call cannot take ends the program with exit code
//                         120. Without it every call runs normally.
//   QORVAL_BLOCK_SIZE=N   the file blocks hold N bytes each (128 up to the host's own
//                         size), as on DOS when memory is short.
//   QORVAL_FAULT_LOG=FILE the layer writes there, at the end of the run, one line
//                         "calls N" and then one line per call, "K NAME ARGUMENT"
//                         (a handle as #H and the name it was opened under), each
//                         followed by "= RESULT" when it ran ("= 0 #H" for an open
//                         that gave handle H), and "- NAME ARGUMENT" for a call
//                         passed through uncounted.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "platform/platform.h"

// The host platform's own calls, renamed (C names, as platform.h gives them).
extern "C" {
uint16_t RealDosFindFirst(const char* pattern, uint8_t mask, DosFoundEntry* entry);
uint16_t RealDosFindNext(DosFoundEntry* entry);
uint16_t RealDosGetAttributes(const char* name, uint8_t* attr);
uint16_t RealDosSetAttributes(const char* name, uint8_t attr);
uint16_t RealDosMakeDirectory(const char* name, bool absent);
uint16_t RealDosRemoveDirectory(const char* name);
uint16_t RealDosExpandPath(const char* name, char out[DosNameCapacity]);
uint16_t RealDosOpenForReading(const char* name, uint16_t* handle);
uint16_t RealDosOpenForWriting(const char* name, uint16_t* handle);
uint16_t RealDosCreateNew(const char* name, uint16_t* handle);
uint16_t RealDosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t* done);
uint16_t RealDosWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done);
uint16_t RealDosClose(uint16_t handle);
uint16_t RealDosDelete(const char* name, uint8_t attr);
uint16_t RealDosRename(const char* from, const char* to);
uint16_t RealDosKeepOwnership(const char* from, const char* to);
uint16_t RealDosCommit(uint16_t handle);
uint16_t RealDosBlockSize();
uint16_t RealDosVersion();
void RealDosCurrentDirectory(char out[DosNameCapacity]);
bool RealDosIsDevice(uint16_t handle);
void RealDosWriteConsole(const void* bytes, uint16_t count);
uint8_t RealDosReadKey();
void RealDosHintFileOffPath(const char* name, const char* directory);
void RealDosWriteError(const void* bytes, uint16_t count);
bool RealDosConsoleIsInteractive();
uint16_t RealDosReadIntoBlock(uint16_t handle, uint8_t block, uint16_t count, uint16_t* done);
uint16_t RealDosWriteFromBlock(uint16_t handle, uint8_t block, uint16_t count, uint16_t* done);
bool RealDosBlocksMatch(uint16_t count);
[[noreturn]] void RealDosExit(uint8_t code);
}

// What the chosen call does instead of its normal work.
enum class FaultKind { None, Error, Short, Lost, Differ, PowerCut };

// The faults a call can take besides the power cut, which every counted call takes.
const unsigned TakesError = 1, TakesShort = 2, TakesLost = 4, TakesDiffer = 8;

static unsigned long CallCount;
static unsigned long FaultAt;
static FaultKind Kind = FaultKind::None;
static uint16_t FaultError;
static uint16_t BlockSize;  // of each file block; 0: the host's own
static bool SettingsRead;
static std::string Trace;  // one line per call, for the log
static std::map<uint16_t, std::string> HandleNames;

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

[[noreturn]] static void Refuse(const char* what, const char* setting) {
    std::fprintf(stderr, "%s: %s\n", what, setting);
    WriteLog();
    std::_Exit(120);
}

static void ReadSettings() {
    SettingsRead = true;
    char* rest;
    const char* size = std::getenv("QORVAL_BLOCK_SIZE");
    if (size && *size) {
        unsigned long n = std::strtoul(size, &rest, 10);
        if (*rest || n < 128 || n > RealDosBlockSize())
            Refuse("QORVAL_BLOCK_SIZE wants 128 up to the host's size, not", size);
        BlockSize = (uint16_t)n;
    }
    const char* setting = std::getenv("QORVAL_FAULT");
    if (!setting || !*setting) return;
    FaultAt = std::strtoul(setting, &rest, 10);
    if (FaultAt == 0 || *rest != ':') Refuse("QORVAL_FAULT wants K:WHAT, not", setting);
    const char* what = rest + 1;
    if (std::strcmp(what, "short") == 0) {
        Kind = FaultKind::Short;
    } else if (std::strcmp(what, "lost") == 0) {
        Kind = FaultKind::Lost;
    } else if (std::strcmp(what, "differ") == 0) {
        Kind = FaultKind::Differ;
    } else if (std::strcmp(what, "cut") == 0) {
        Kind = FaultKind::PowerCut;
    } else {
        Kind = FaultKind::Error;
        FaultError = (uint16_t)std::strtoul(what, &rest, 10);
        if (FaultError == 0 || *rest) Refuse("QORVAL_FAULT: unknown fault", what);
    }
}

// Counts one call; true when this is the call to fail (Kind says how). A fault the
// call cannot take ends the program: the sweep asked for what the layer cannot do.
static bool Counted(const char* name, const std::string& argument, unsigned takes) {
    if (!SettingsRead) ReadSettings();
    CallCount++;
    Trace += std::to_string(CallCount) + " " + name + " " + argument + "\n";
    if (CallCount != FaultAt || Kind == FaultKind::None || Kind == FaultKind::PowerCut) return false;
    unsigned needed = Kind == FaultKind::Error   ? TakesError
                      : Kind == FaultKind::Short ? TakesShort
                      : Kind == FaultKind::Lost  ? TakesLost
                                                 : TakesDiffer;
    if (!(takes & needed)) Refuse("QORVAL_FAULT: this call cannot take that fault", name);
    return true;
}

// A call passed through uncounted: in the log, not in the count.
static void Passed(const char* name, const std::string& argument) {
    if (!SettingsRead) ReadSettings();
    Trace += std::string("- ") + name + " " + argument + "\n";
}

// After the call has run: the power cut, when this is its call.
static void CutIfDue() {
    if (CallCount == FaultAt && Kind == FaultKind::PowerCut) {
        WriteLog();
        _exit(121);
    }
}

static uint16_t After(uint16_t result) {
    Trace += "= " + std::to_string(result) + "\n";
    CutIfDue();
    return result;
}

static std::string HandleText(uint16_t handle) {
    auto known = HandleNames.find(handle);
    return "#" + std::to_string(handle) + (known != HandleNames.end() ? " " + known->second : "");
}

// An open's result line also gives the handle: "= 0 #5".
static uint16_t Opened(uint16_t result, const char* name, const uint16_t* handle) {
    if (result != 0) return After(result);
    HandleNames[*handle] = name;
    Trace += "= 0 #" + std::to_string(*handle) + "\n";
    CutIfDue();
    return 0;
}

// A read that fails with an error: no byte moves.
static uint16_t FailedRead(uint16_t* done) {
    *done = 0;
    return FaultError;
}

// A short read: the read done, and half of what it got reported, as from a file
// that holds less than was written.
static uint16_t Halved(uint16_t result, uint16_t* done) {
    *done = (uint16_t)(*done / 2);
    return result;
}

// The first half of a write's bytes: what a full disk stores. (A write of no bytes
// would cut the file: then nothing is written.)
static uint16_t HalfCount(uint16_t count) { return (uint16_t)(count / 2); }

// A write that fails after Counted chose it: the error, nothing written; or half
// its bytes stored and reported (short), or reported as all of them (lost).
template <typename Write>
static uint16_t FailedWrite(uint16_t count, uint16_t* done, Write write) {
    *done = 0;
    if (Kind == FaultKind::Error) return FaultError;
    uint16_t result = HalfCount(count) > 0 ? write(HalfCount(count)) : 0;
    if (Kind == FaultKind::Lost && result == 0) *done = count;
    return result;
}

uint16_t DosFindFirst(const char* pattern, uint8_t mask, DosFoundEntry* entry) {
    if (Counted("DosFindFirst", pattern, TakesError)) return FaultError;
    return After(RealDosFindFirst(pattern, mask, entry));
}

uint16_t DosFindNext(DosFoundEntry* entry) {
    if (Counted("DosFindNext", "", TakesError)) return FaultError;
    return After(RealDosFindNext(entry));
}

uint16_t DosGetAttributes(const char* name, uint8_t* attr) {
    if (Counted("DosGetAttributes", name, TakesError)) return FaultError;
    return After(RealDosGetAttributes(name, attr));
}

uint16_t DosSetAttributes(const char* name, uint8_t attr) {
    if (Counted("DosSetAttributes", std::string(name) + " " + std::to_string(attr), TakesError))
        return FaultError;
    return After(RealDosSetAttributes(name, attr));
}

// A name a look found absent is logged so, as the DOS port then makes no look.
uint16_t DosMakeDirectory(const char* name, bool absent) {
    if (Counted("DosMakeDirectory", std::string(name) + (absent ? " absent" : ""), TakesError)) return FaultError;
    return After(RealDosMakeDirectory(name, absent));
}

uint16_t DosRemoveDirectory(const char* name) {
    if (Counted("DosRemoveDirectory", name, TakesError)) return FaultError;
    return After(RealDosRemoveDirectory(name));
}

uint16_t DosExpandPath(const char* name, char out[DosNameCapacity]) {
    if (Counted("DosExpandPath", name, TakesError)) {
        out[0] = 0;
        return FaultError;
    }
    return After(RealDosExpandPath(name, out));
}

uint16_t DosOpenForReading(const char* name, uint16_t* handle) {
    if (Counted("DosOpenForReading", name, TakesError)) return FaultError;
    return Opened(RealDosOpenForReading(name, handle), name, handle);
}

uint16_t DosOpenForWriting(const char* name, uint16_t* handle) {
    if (Counted("DosOpenForWriting", name, TakesError)) return FaultError;
    return Opened(RealDosOpenForWriting(name, handle), name, handle);
}

uint16_t DosCreateNew(const char* name, uint16_t* handle) {
    if (Counted("DosCreateNew", name, TakesError)) return FaultError;
    return Opened(RealDosCreateNew(name, handle), name, handle);
}

uint16_t DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t* done) {
    if (Counted("DosRead", HandleText(handle) + " " + std::to_string(count), TakesError | TakesShort))
        return Kind == FaultKind::Error ? FailedRead(done) : Halved(RealDosRead(handle, buffer, count, done), done);
    return After(RealDosRead(handle, buffer, count, done));
}

uint16_t DosWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done) {
    if (Counted("DosWrite", HandleText(handle) + " " + std::to_string(count),
                TakesError | TakesShort | TakesLost))
        return FailedWrite(count, done, [&](uint16_t half) { return RealDosWrite(handle, buffer, half, done); });
    return After(RealDosWrite(handle, buffer, count, done));
}

uint16_t DosClose(uint16_t handle) {
    if (Counted("DosClose", HandleText(handle), TakesError)) return FaultError;
    uint16_t result = RealDosClose(handle);
    HandleNames.erase(handle);  // the host frees the handle even when the close fails
    return After(result);
}

// The attributes a look gave follow the name, as the DOS port then makes no look.
uint16_t DosDelete(const char* name, uint8_t attr) {
    std::string argument = name;
    if (attr != DosAttrNotLooked) argument += " " + std::to_string(attr);
    if (Counted("DosDelete", argument, TakesError)) return FaultError;
    return After(RealDosDelete(name, attr));
}

uint16_t DosRename(const char* from, const char* to) {
    if (Counted("DosRename", std::string(from) + " " + to, TakesError)) return FaultError;
    return After(RealDosRename(from, to));
}

uint16_t DosKeepOwnership(const char* from, const char* to) {
    if (Counted("DosKeepOwnership", std::string(from) + " " + to, TakesError)) return FaultError;
    return After(RealDosKeepOwnership(from, to));
}

uint16_t DosCommit(uint16_t handle) {
    if (Counted("DosCommit", HandleText(handle), TakesError)) return FaultError;
    return After(RealDosCommit(handle));
}

uint16_t DosBlockSize() {
    Passed("DosBlockSize", "");
    return BlockSize ? BlockSize : RealDosBlockSize();
}

uint16_t DosVersion() {
    Passed("DosVersion", "");
    return RealDosVersion();
}

void DosCurrentDirectory(char out[DosNameCapacity]) {
    Passed("DosCurrentDirectory", "");
    RealDosCurrentDirectory(out);
}

bool DosIsDevice(uint16_t handle) {
    Passed("DosIsDevice", HandleText(handle));
    return RealDosIsDevice(handle);
}

void DosWriteConsole(const void* bytes, uint16_t count) {
    Passed("DosWriteConsole", std::to_string(count));
    RealDosWriteConsole(bytes, count);
}

uint8_t DosReadKey() {
    Passed("DosReadKey", "");
    return RealDosReadKey();
}

void DosHintFileOffPath(const char* name, const char* directory) {
    Passed("DosHintFileOffPath", std::string(name) + " " + directory);
    RealDosHintFileOffPath(name, directory);
}

void DosWriteError(const void* bytes, uint16_t count) {
    Passed("DosWriteError", std::to_string(count));
    RealDosWriteError(bytes, count);
}

bool DosConsoleIsInteractive() {
    Passed("DosConsoleIsInteractive", "");
    return RealDosConsoleIsInteractive();
}

static std::string BlockText(uint16_t handle, uint8_t block, uint16_t count) {
    return HandleText(handle) + " " + std::to_string(count) + " block " + std::to_string(block);
}

uint16_t DosReadIntoBlock(uint16_t handle, uint8_t block, uint16_t count, uint16_t* done) {
    if (Counted("DosReadIntoBlock", BlockText(handle, block, count), TakesError | TakesShort))
        return Kind == FaultKind::Error ? FailedRead(done)
                                        : Halved(RealDosReadIntoBlock(handle, block, count, done), done);
    return After(RealDosReadIntoBlock(handle, block, count, done));
}

uint16_t DosWriteFromBlock(uint16_t handle, uint8_t block, uint16_t count, uint16_t* done) {
    if (Counted("DosWriteFromBlock", BlockText(handle, block, count), TakesError | TakesShort | TakesLost))
        return FailedWrite(count, done,
                           [&](uint16_t half) { return RealDosWriteFromBlock(handle, block, half, done); });
    return After(RealDosWriteFromBlock(handle, block, count, done));
}

bool DosBlocksMatch(uint16_t count) {
    if (Counted("DosBlocksMatch", std::to_string(count), TakesDiffer)) return false;
    return After(RealDosBlocksMatch(count)) != 0;
}

void DosExit(uint8_t code) {
    Passed("DosExit", std::to_string(code));
    WriteLog();
    RealDosExit(code);
}
