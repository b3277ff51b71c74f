// console.cpp: console output to standard output, keys from standard input, and
// SIGINT as Ctrl-Break.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/host/host_console.h"
#include "platform/host/host_settings.h"
#include "platform/host/host_setup.h"
#include "platform/platform.h"

static bool Utf8 = false;
// The terminal's own settings while a key is read in raw mode, so that a
// Ctrl-Break (SIGINT) that ends the program can put them back.
static struct termios SavedTerminal;
static volatile sig_atomic_t TerminalRaw = 0;
static volatile sig_atomic_t BreakHeld = 0, BreakCame = 0;
static std::string* Capture = nullptr;
static std::string* ErrorCapture = nullptr;
static bool KeysFromText = false;
static std::string KeyText;
static size_t KeyNext = 0;
static int PendingKey = -1;  // the code after a 0, for a key without a character

// Unicode of the CP862 bytes 128 to 255: Hebrew letters, then the PC line-drawing
// and symbol characters.
static const uint16_t Cp862[128] = {
    0x05D0, 0x05D1, 0x05D2, 0x05D3, 0x05D4, 0x05D5, 0x05D6, 0x05D7,
    0x05D8, 0x05D9, 0x05DA, 0x05DB, 0x05DC, 0x05DD, 0x05DE, 0x05DF,
    0x05E0, 0x05E1, 0x05E2, 0x05E3, 0x05E4, 0x05E5, 0x05E6, 0x05E7,
    0x05E8, 0x05E9, 0x05EA, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

void HostCaptureConsole(std::string* sink) { Capture = sink; }

void HostCaptureErrors(std::string* sink) { ErrorCapture = sink; }

void HostSetKeys(const std::string& keys) {
    KeysFromText = !keys.empty();
    KeyText = keys;
    KeyNext = 0;
    PendingKey = -1;
}

// Console output waits here until a key is read, the program ends or the buffer
// is full, so that a run writes its screen in a few large writes.
static char Pending[16384];
static volatile size_t PendingLength = 0;
// The UTF-8 form's state across writes: inside a run of Hebrew letters, and a CR
// held back to see whether LF follows (CR LF becomes LF).
static bool InHebrewRun = false, CrHeld = false;
// The UTF-8 form also holds the start of each line until the line's first Hebrew
// letter or its end, so that a line that holds Hebrew can begin with
// LEFT-TO-RIGHT MARK: a terminal that takes a line's direction from its first
// strong letter (the BiDi paragraph rule) then keeps it left to right, whatever
// letter comes first. A key read or the end writes the held start out as it is
// (the question must be on the screen before its key); the rest of that line is
// then written without holding.
static char LineStart[1024];
static volatile size_t LineStartLength = 0;
static bool LineStartHeld = true;

const uint16_t LeftToRightMark = 0x200E, LeftToRightOverride = 0x202D,
               PopDirectionalFormatting = 0x202C;

static void WriteAll(const char* bytes, size_t count, int fd = 1) {
    while (count > 0) {
        ssize_t n = write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        count -= (size_t)n;
    }
}

static void FlushConsole() {
    WriteAll(Pending, PendingLength);
    PendingLength = 0;
}

static void Emit(char c) {
    if (Capture) {
        *Capture += c;
        return;
    }
    if (PendingLength == sizeof Pending) FlushConsole();
    Pending[PendingLength] = c;
    PendingLength = PendingLength + 1;
}

// The held start of the line goes out, and the rest of the line follows unheld.
static void ReleaseLineStart() {
    for (size_t i = 0; i < LineStartLength; i++) Emit(LineStart[i]);
    LineStartLength = 0;
    LineStartHeld = false;
}

// One byte of the UTF-8 form: into the held start of the line while it is held.
static void Put(char c) {
    if (LineStartHeld) {
        if (LineStartLength < sizeof LineStart) {
            LineStart[LineStartLength] = c;
            LineStartLength = LineStartLength + 1;
            return;
        }
        ReleaseLineStart();  // a line this long gets no mark
    }
    Emit(c);
}

static void PutUtf8(uint16_t u) {
    if (u < 0x80) {
        Put((char)u);
        return;
    }
    if (u < 0x800) {
        Put((char)(0xC0 | u >> 6));
    } else {
        Put((char)(0xE0 | u >> 12));
        Put((char)(0x80 | (u >> 6 & 0x3F)));
    }
    Put((char)(0x80 | (u & 0x3F)));
}

// The line's first Hebrew letter comes while its start is held: out go the mark,
// then the held bytes.
static void MarkLine() {
    LineStartHeld = false;
    PutUtf8(LeftToRightMark);
    ReleaseLineStart();
}

// Everything that waits goes out: the held start of the line, then the buffer.
static void WriteOutConsole() {
    ReleaseLineStart();
    FlushConsole();
}

void HostSetConsoleUtf8(bool utf8) {
    Utf8 = utf8;
    LineStartLength = 0;
    LineStartHeld = true;  // the output begins at the start of a line
    InHebrewRun = CrHeld = false;
}

// One console byte in the UTF-8 form. Hebrew letters (80h-9Ah) are written in
// visual order already: each run of them is wrapped in LEFT-TO-RIGHT OVERRIDE ...
// POP DIRECTIONAL FORMATTING, and their line begins with LEFT-TO-RIGHT MARK, so
// a terminal that applies the BiDi algorithm shows them as written, and one that
// does not shows the same (the marks take no column).
static void EmitAsUtf8(unsigned char b) {
    if (CrHeld) {
        CrHeld = false;
        if (b != '\n') Put('\r');
    }
    bool letter = b >= 0x80 && b <= 0x9A;
    if (letter && LineStartHeld) MarkLine();
    if (letter != InHebrewRun) {
        PutUtf8(letter ? LeftToRightOverride : PopDirectionalFormatting);
        InHebrewRun = letter;
    }
    if (b == '\r') {
        CrHeld = true;
    } else if (b == '\n') {
        ReleaseLineStart();
        Emit('\n');
        LineStartHeld = true;  // the next line begins
    } else {
        PutUtf8(b < 0x80 ? b : Cp862[b - 0x80]);
    }
}

void DosWriteConsole(const void* bytes, uint16_t count) {
    const unsigned char* b = (const unsigned char*)bytes;
    for (uint16_t i = 0; i < count; i++) {
        if (Utf8)
            EmitAsUtf8(b[i]);
        else
            Emit((char)b[i]);
    }
    // No write leaves an override open.
    if (InHebrewRun) {
        PutUtf8(PopDirectionalFormatting);
        InHebrewRun = false;
    }
}

void FlushConsoleOutput() { WriteOutConsole(); }

// The UTF-8 form of whole lines for standard error, as the console's: CR LF as
// LF, each run of Hebrew letters wrapped in LEFT-TO-RIGHT OVERRIDE ... POP
// DIRECTIONAL FORMATTING, and a line that holds Hebrew begun with LEFT-TO-RIGHT MARK.
static std::string ErrorLinesAsUtf8(const unsigned char* bytes, uint16_t count) {
    std::string out;
    auto put = [&out](uint16_t u) {
        if (u < 0x80) {
            out += (char)u;
        } else if (u < 0x800) {
            out += (char)(0xC0 | u >> 6);
            out += (char)(0x80 | (u & 0x3F));
        } else {
            out += (char)(0xE0 | u >> 12);
            out += (char)(0x80 | (u >> 6 & 0x3F));
            out += (char)(0x80 | (u & 0x3F));
        }
    };
    auto isLetter = [](unsigned char b) { return b >= 0x80 && b <= 0x9A; };
    uint16_t start = 0;
    while (start < count) {
        uint16_t end = start;
        while (end < count && bytes[end] != '\n') end++;
        uint16_t last = end;  // the line's bytes before its CR LF
        if (last < count && last > start && bytes[last - 1] == '\r') last--;
        bool hebrew = false;
        for (uint16_t i = start; i < last; i++) hebrew = hebrew || isLetter(bytes[i]);
        if (hebrew) put(LeftToRightMark);
        bool inRun = false;
        for (uint16_t i = start; i < last; i++) {
            if (isLetter(bytes[i]) != inRun) {
                inRun = !inRun;
                put(inRun ? LeftToRightOverride : PopDirectionalFormatting);
            }
            put(bytes[i] < 0x80 ? bytes[i] : Cp862[bytes[i] - 0x80]);
        }
        if (inRun) put(PopDirectionalFormatting);
        if (end < count) out += '\n';
        start = (uint16_t)(end + 1);
    }
    return out;
}

// After the console output that waits (a held line start only when it holds
// bytes: an empty one keeps waiting for the next line's mark).
void DosWriteError(const void* bytes, uint16_t count) {
    if (LineStartLength > 0) ReleaseLineStart();
    FlushConsole();
    const unsigned char* b = (const unsigned char*)bytes;
    std::string text = Utf8 ? ErrorLinesAsUtf8(b, count) : std::string((const char*)b, count);
    if (ErrorCapture) {
        *ErrorCapture += text;
        return;
    }
    WriteAll(text.data(), text.size(), 2);
}

// The keys come from a person at a terminal, who reads the output there.
bool DosConsoleIsInteractive() { return !KeysFromText && !Capture && isatty(0) && isatty(1); }

void FinishConsoleOutput() {
    if (CrHeld) Put('\r');
    CrHeld = false;
    WriteOutConsole();
}

// One byte of standard input; -1 at its end. On a terminal the byte is read
// unechoed and unbuffered; with `waitMs` it gives up after that many milliseconds.
static int ReadInputByte(int waitMs) {
    if (KeysFromText) return KeyNext < KeyText.size() ? (unsigned char)KeyText[KeyNext++] : -1;
    if (waitMs >= 0) {
        struct pollfd p = {0, POLLIN, 0};
        if (poll(&p, 1, waitMs) <= 0) return -1;
    }
    unsigned char c;
    return read(0, &c, 1) == 1 ? c : -1;
}

// Terminal escape sequences of keys without a character, and their DOS codes.
static const struct {
    const char* Sequence;
    uint8_t Code;
} KeyCodes[] = {
    {"[A", 72},   {"[B", 80},   {"[C", 77},   {"[D", 75},   {"[H", 71},   {"[F", 79},
    {"OP", 59},   {"OQ", 60},   {"OR", 61},   {"OS", 62},   {"[15~", 63}, {"[17~", 64},
    {"[18~", 65}, {"[19~", 66}, {"[20~", 67}, {"[21~", 68}, {"[2~", 82},  {"[3~", 83},
    {"[5~", 73},  {"[6~", 81},  {"OH", 71},   {"OF", 79},
};

static uint8_t ReadTerminalKey() {
    int c = ReadInputByte(-1);
    if (c < 0) return 3;
    if (c == 127) return 8;  // Backspace
    if (c != 27) return (uint8_t)c;
    std::string sequence;
    while (sequence.size() < 5) {
        int next = ReadInputByte(30);
        if (next < 0) break;
        sequence += (char)next;
        if (next >= 'A' && next <= 'Z' && sequence.size() > 1) break;
        if (next == '~') break;
    }
    for (const auto& k : KeyCodes) {
        if (sequence == k.Sequence) {
            PendingKey = k.Code;
            return 0;
        }
    }
    return 27;  // Escape itself, or a sequence without a DOS key
}

uint8_t DosReadKey() {
    WriteOutConsole();
    if (PendingKey >= 0) {
        uint8_t code = (uint8_t)PendingKey;
        PendingKey = -1;
        return code;
    }
    if (KeysFromText || !isatty(0)) {
        int c = ReadInputByte(-1);
        return c < 0 ? 3 : (uint8_t)c;
    }
    struct termios raw;
    tcgetattr(0, &SavedTerminal);
    raw = SavedTerminal;
    raw.c_lflag &= ~(ICANON | ECHO | ISIG);
    raw.c_iflag &= ~(ICRNL | IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    TerminalRaw = 1;
    tcsetattr(0, TCSANOW, &raw);
    uint8_t key = ReadTerminalKey();
    tcsetattr(0, TCSANOW, &SavedTerminal);
    TerminalRaw = 0;
    return key;
}

// SIGINT plays Ctrl-Break. Held, it is remembered; otherwise it ends the program
// at once with exit code 0, as a Ctrl-C at a prompt does, the terminal as it was.
static void OnBreak(int) {
    if (BreakHeld) {
        BreakCame = 1;
        return;
    }
    if (TerminalRaw) tcsetattr(0, TCSANOW, &SavedTerminal);
    WriteAll(Pending, PendingLength);
    WriteAll(LineStart, LineStartLength);
    _exit(0);
}

void HostCatchBreak() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnBreak;
    action.sa_flags = SA_RESTART;  // a held break does not cut a read short
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

void DosHoldBreak(bool hold) { BreakHeld = hold; }

bool DosTakeBreak() {
    bool came = BreakCame != 0;
    BreakCame = 0;
    return came;
}

// The host edition's PATH is its --path option (or C:\AUTOEXEC.BAT's), so the hint
// names that.
void DosHintFileOffPath(const char* name, const char* directory) {
    FlushConsole();
    std::fprintf(stderr,
                 "qorval: %s is not in the current directory nor on the DOS PATH (%s); name its "
                 "folder with --path, e.g. --path '%s'\n",
                 name, PathDescription().c_str(), *directory ? directory : "C:\\WINDOWS");
}
