// run_error.cpp: the one routine that ends a run after an unexpected failure.
#include "text/run_error.h"

#include "platform/platform.h"

static uint16_t PendingCode;
static const char* PendingPlace;

static bool HasTemporary, TemporaryOpen;
static uint16_t TemporaryHandle;
static char TemporaryName[DosNameCapacity];

void RunTimeError(uint16_t code, const char* place) {
    if (HasTemporary) {
        if (TemporaryOpen) DosClose(TemporaryHandle);
        DosDelete(TemporaryName);
    }
    char line[80] = "Runtime error 000 at ";
    line[14] = (char)('0' + code / 100 % 10);
    line[15] = (char)('0' + code / 10 % 10);
    line[16] = (char)('0' + code % 10);
    uint16_t n = 21;
    while (*place && n < sizeof line - 3) line[n++] = *place++;
    line[n++] = '.';
    line[n++] = '\r';
    line[n++] = '\n';
    DosWriteConsole(line, n);
    DosExit((uint8_t)code);
}

void SetPendingError(uint16_t code, const char* place) {
    if (PendingCode == 0) {
        PendingCode = code;
        PendingPlace = place;
    }
}

void CheckPendingError() {
    if (PendingCode != 0) RunTimeError(PendingCode, PendingPlace);
}

void RegisterTemporaryFile(uint16_t handle, const char* name) {
    HasTemporary = true;
    TemporaryOpen = true;
    TemporaryHandle = handle;
    uint16_t i = 0;
    for (; name[i] && i < DosNameCapacity - 1; i++) TemporaryName[i] = name[i];
    TemporaryName[i] = 0;
}

void TemporaryFileClosed() { TemporaryOpen = false; }

void ForgetTemporaryFile() { HasTemporary = TemporaryOpen = false; }
