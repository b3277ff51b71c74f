// interrupts.cpp: the program's Ctrl-Break (INT 23h) and critical error (INT 24h)
// handlers: installing them, their answers, and the vectors put back at the end
// (the flags of a held Ctrl-Break are in console.cpp, beside the key reads).
#include "platform/dos/interrupts.h"

#include "platform/dos/console.h"
#include "platform/dos/dos_calls.h"
#include "platform/dos/write_room.h"
#include "platform/platform.h"

// Entry points in handlers.S, in the code segment; beside them the word
// HandlerDataSegment, which InstallHandlers sets.
extern "C" void BreakEntry();
extern "C" void CriticalErrorEntry();

const uint8_t BreakVector = 0x23, CriticalErrorVector = 0x24;

static bool Installed;
static uint32_t SavedBreakVector, SavedCriticalErrorVector;
// Standard output is the screen, and keys come from the keyboard: only then may
// the critical error handler write or ask (function 44h is not allowed inside it).
static bool ErrorsShown, ErrorsAsked;

static uint16_t CodeSegment() {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

// The vector as segment (high word) and offset (low word), read from the interrupt
// table at 0000:0000 as one double word (as function 35h would give it, without a
// DOS call).
static uint32_t GetVector(uint8_t number) {
    uint32_t vector;
    asm volatile("movw %w1, %%fs\n\tmovl %%fs:(%2), %0" : "=r"(vector) : "r"(0), "b"((uint16_t)(number * 4)));
    return vector;
}

// Function 25h: DS:DX is the new vector.
static void SetVector(uint8_t number, uint32_t vector) {
    asm volatile("pushw %%ds\n\tmovw %%cx, %%ds\n\tint $0x21\n\tpopw %%ds"
                 :
                 : "a"((uint16_t)(0x2500 | number)), "c"((uint16_t)(vector >> 16)),
                   "d"((uint16_t)vector)
                 : "memory");
}

static uint32_t OwnVector(void (*entry)()) {
    return (uint32_t)CodeSegment() << 16 | (uint16_t)(uintptr_t)entry;
}

bool VectorIsOwn(uint8_t number) { return GetVector(number) >> 16 == CodeSegment(); }

void InstallHandlers(bool screen, bool keyboard) {
    ErrorsShown = screen;
    ErrorsAsked = screen && keyboard;
    asm volatile("movw %%ds, %%cs:HandlerDataSegment" : : : "memory");
    SavedBreakVector = GetVector(BreakVector);
    SavedCriticalErrorVector = GetVector(CriticalErrorVector);
    SetVector(BreakVector, OwnVector(BreakEntry));
    SetVector(CriticalErrorVector, OwnVector(CriticalErrorEntry));
    Installed = true;
}

void RestoreHandlers() {
    if (!Installed) return;
    Installed = false;
    SetVector(BreakVector, SavedBreakVector);
    SetVector(CriticalErrorVector, SavedCriticalErrorVector);
}

// A Ctrl-Break while breaks are not held ends the run as a Ctrl-C at a prompt does.
extern "C" [[noreturn]] void EndOnBreak() { DosExit(0); }

// ---- The critical error handler's answer -------------------------------------------
// Inside INT 24h only functions 01h-0Ch, 30h and 59h may be called: the console is
// written through 06h and read through 07h, neither of which looks for Ctrl-Break.

const uint8_t AnswerIgnore = 0, AnswerRetry = 1, AnswerFail = 3;
const uint8_t KindNotDisk = 0x80, KindFailAllowed = 0x08, KindRetryAllowed = 0x10,
              KindWriting = 0x01;

// The texts of the driver error codes 00h-0Fh, as DOS names them.
static const char* const ErrorTexts[] = {
    "Write protect error", "Unknown unit",    "Not ready",          "Unknown command",
    "Data error",          "Bad request",     "Seek error",         "Unknown media type",
    "Sector not found",    "Printer out of paper", "Write fault",   "Read fault",
    "General failure",     "Sharing violation", "Lock violation",   "Invalid disk change",
};

static void PutChar(char c) {
    DosRegisters r = {.ax = 0x0600, .dx = (uint8_t)c};
    CallDos(r);
}

static void PutChars(const char* s) {
    while (*s) PutChar(*s++);
}

// "Not ready writing drive A" or "Printer out of paper on device PRN".
static void PutErrorLine(uint8_t kind, uint8_t drive, uint8_t code, uint16_t deviceSegment,
                         uint16_t deviceOffset) {
    PutChars(code < sizeof ErrorTexts / sizeof ErrorTexts[0] ? ErrorTexts[code] : "Critical error");
    // Offset 4 of a device header: its attribute word; bit 15 marks a character device.
    bool characterDevice = (kind & KindNotDisk) &&
                           (PeekFar(deviceSegment, (uint16_t)(deviceOffset + 5)) & 0x80);
    if (characterDevice) {
        PutChars(" on device ");
        for (uint16_t i = 0; i < 8; i++) {  // offset 0Ah: the name, padded with spaces
            char c = (char)PeekFar(deviceSegment, (uint16_t)(deviceOffset + 0x0A + i));
            if (c == ' ') break;
            PutChar(c);
        }
    } else {
        PutChars(kind & KindWriting ? " writing drive " : " reading drive ");
        PutChar((char)('A' + drive));
    }
}

// Reads keys until R or F; true for R.
static bool AskRetry() {
    for (;;) {
        DosRegisters r = {.ax = 0x0700};
        CallDos(r);
        char key = (char)(r.ax & 0xDF);  // upper case
        if (key == 'R' || key == 'F') {
            PutChar(key);
            return key == 'R';
        }
    }
}

// DOS's own Abort would end the program wherever it is, in the middle of a change
// too, so it is never answered: Fail when DOS allows it (the failing call then
// returns an error, which ends the run with its runtime error), else Retry, and
// Ignore only when DOS allows nothing else.
// Called from the handler's assembly entry with its arguments on the stack, which
// the caller takes away, whatever convention the rest of the program is built with.
extern "C" __attribute__((regparm(0), cdecl)) uint8_t CriticalErrorAnswer(uint16_t ax, uint16_t di,
                                                                  uint16_t si, uint16_t bp) {
    uint8_t kind = (uint8_t)(ax >> 8);
    bool retry = false;
    ForgetFreeSpace();  // a drive failed, and its lines may go to a redirected file
    if (ErrorsShown) {
        WriteHeldConsoleByCharacters();
        PutChars("\r\n");  // the program's line may be open
        PutErrorLine(kind, (uint8_t)ax, (uint8_t)di, bp, si);
        PutChars(". Retry or Fail (R/F)? ");
        if (ErrorsAsked) retry = AskRetry();
        else PutChar('F');
        PutChars("\r\n");
    }
    if (retry && (kind & KindRetryAllowed)) return AnswerRetry;
    if (kind & KindFailAllowed) return AnswerFail;
    if (kind & KindRetryAllowed) return AnswerRetry;
    return AnswerIgnore;
}
