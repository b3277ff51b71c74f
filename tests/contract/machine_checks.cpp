// machine_checks.cpp: DOS only: the contract test's checks of the program's INT
// 23h and INT 24h handlers, and of the hint on the screen. The program raises the
// interrupts itself, with the registers DOS would set.
#include "platform/dos/dos_calls.h"
#include "platform/dos/interrupts.h"
#include "platform/dos/system.h"
#include "tests/contract/checks.h"

// A character device's header: attribute bit 15 at offset 4, the name at 0Ah.
static const uint8_t PrinterHeader[18] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x80, 0, 0, 0, 0,
                                          'P', 'R', 'N', ' ', ' ', ' ', ' ', ' '};

// INT 24h with AH, AL and DI as given and BP:SI at the printer's header: the answer
// in AL, and whether every other register came back as it was.
static uint8_t RaiseCriticalError(uint16_t ax, uint16_t di, bool* kept) {
    uint16_t a = ax, b = 0x1234, c = 0x5678, d = 0x9ABC, si = Near(PrinterHeader), i = di;
    asm volatile("pushl %%ebp\n\tmovw %%ds, %%bp\n\tint $0x24\n\tpopl %%ebp"
                 : "+a"(a), "+b"(b), "+c"(c), "+d"(d), "+S"(si), "+D"(i)
                 :
                 : "memory");
    *kept = b == 0x1234 && c == 0x5678 && d == 0x9ABC && si == Near(PrinterHeader) && i == di;
    return (uint8_t)a;
}

static void CheckCriticalError(const char* what, uint16_t ax, uint16_t di) {
    Put("int 24h ");
    Put(what);
    Put(" -> ");
    bool kept;
    PutNumber(RaiseCriticalError(ax, di, &kept));
    Put(kept ? " registers kept" : " registers changed");
    EndLine();
}

static void RaiseBreak() { asm volatile("int $0x23" : : : "memory"); }

// The far pointer stored at seg:offset.
static uint32_t FarPointerAt(uint16_t segment, uint16_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; i--) value = value << 8 | PeekFar(segment, (uint16_t)(offset + i));
    return value;
}

static void CheckVectors(const char* when) {
    Put(when);
    Put(": INT 23h own ");
    PutYesNo(VectorIsOwn(0x23));
    Put(", INT 24h own ");
    PutYesNo(VectorIsOwn(0x24));
    // The PSP keeps the vectors DOS had when it started the program (0Eh, 12h).
    Put(", both as at the start ");
    PutYesNo(FarPointerAt(0, 0x23 * 4) == FarPointerAt(PspSegment, 0x0E) &&
             FarPointerAt(0, 0x24 * 4) == FarPointerAt(PspSegment, 0x12));
    EndLine();
}

void CheckInterrupts() {
    CheckVectors("at start");
    DosHoldBreak(true);
    RaiseBreak();
    Put("held break: int 23h returns, taken ");
    PutYesNo(DosTakeBreak());
    Put(", taken again ");
    PutYesNo(DosTakeBreak());
    EndLine();
    RaiseBreak();
    DosHoldBreak(false);
    Put("break while held, then released: taken ");
    PutYesNo(DosTakeBreak());
    EndLine();
    // The console is redirected: every answer is given without a word or a key.
    CheckCriticalError("[disk C, writing, not ready; fail, retry, ignore allowed]", 0x3902, 0x02);
    CheckCriticalError("[disk A, reading, sector not found; retry, ignore allowed]", 0x3000, 0x08);
    CheckCriticalError("[disk C, writing, general failure; ignore allowed]", 0x2102, 0x0C);
    CheckCriticalError("[device PRN, out of paper; fail, retry allowed]", 0x9900, 0x09);
    RestoreHandlers();
    CheckVectors("after RestoreHandlers");
}

// On the screen and the keyboard (tests/screen/critical_error_screen.py presses the
// keys): each INT 24h is answered by a key, and the line the handler wrote is read
// back from the text screen (B800:0000, the row above the cursor). Every answer and
// line goes to ASKED.TXT in the current directory: "answer|line".
static void KeepAskedLine(uint16_t handle, uint8_t answer) {
    DosRegisters cursor = {.ax = 0x0300};  // INT 10h 03h: DH the cursor's row
    asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
                 : "+a"(cursor.ax), "+b"(cursor.bx), "=c"(cursor.cx), "=d"(cursor.dx)
                 :
                 : "memory");
    char line[84];
    uint16_t n = 0;
    line[n++] = (char)('0' + answer);
    line[n++] = '|';
    uint16_t row = (uint16_t)((cursor.dx >> 8) - 1);
    for (uint16_t column = 0; column < 80; column++)
        line[n++] = (char)PeekFar(0xB800, (uint16_t)((row * 80 + column) * 2));
    while (n > 2 && line[n - 1] == ' ') n--;
    line[n++] = '\r';
    line[n++] = '\n';
    uint16_t done;
    DosWrite(handle, line, n, &done);
}

void CheckCriticalErrorAsked() {
    const struct {
        uint16_t ax, di;
    } errors[] = {{0x3902, 0x02}, {0x3902, 0x02}, {0x9900, 0x09}, {0x3000, 0x08}};
    uint16_t handle;
    if (DosCreateNew("ASKED.TXT", &handle) != 0) return;
    for (const auto& e : errors) {
        bool kept;
        KeepAskedLine(handle, RaiseCriticalError(e.ax, e.di, &kept));
    }
    DosClose(handle);
}

// The hint of a file off the PATH goes to handle 2, the screen, while standard
// output is a file: the two rows above the cursor are read back from the text
// screen and printed.
void CheckHintOnTheScreen() {
    DosHintFileOffPath("WIN.INI", "C:\\WINDOWS");
    DosHintFileOffPath("WIN.INI", "");
    DosRegisters cursor = {.ax = 0x0300};  // INT 10h 03h: DH the cursor's row
    asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
                 : "+a"(cursor.ax), "+b"(cursor.bx), "=c"(cursor.cx), "=d"(cursor.dx)
                 :
                 : "memory");
    for (uint16_t back = 2; back >= 1; back--) {
        uint16_t row = (uint16_t)((cursor.dx >> 8) - back);
        char line[81];
        uint16_t n = 0;
        for (uint16_t column = 0; column < 80; column++)
            line[n++] = (char)PeekFar(0xB800, (uint16_t)((row * 80 + column) * 2));
        while (n > 0 && line[n - 1] == ' ') n--;
        line[n] = 0;
        Put("hint on the screen: ");
        Put(line);
        EndLine();
    }
}

// A Ctrl-Break that is not held ends the run at once, with exit code 0.
void CheckBreakNotHeld() {
    Put("int 23h, not held ->");
    EndLine();
    RaiseBreak();
    Put("still running");
    EndLine();
}
