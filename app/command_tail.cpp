// command_tail.cpp: the words of the command tail, and the short English usage
// screen of "QORVAL /?".
#include "app/command_tail.h"

#include "platform/platform.h"
#include "text/console.h"

static const char* const UsageLines[] = {
    "QORVAL installs six Hebrew TrueType fonts in Windows 3.1 or 3.11 and sets",
    "Netscape (1.1 to 3.02 Gold) to show Hebrew web pages with them.",
    "",
    "How to run it: copy QORVAL.EXE into the directory that holds the .TTF files,",
    "make that directory the current one, and type QORVAL. WIN.INI must be in a",
    "directory on the PATH, as AUTOEXEC.BAT's PATH C:\\DOS;C:\\WINDOWS puts it.",
    "",
    "QORVAL lists the fonts it finds, tells what it will change and asks Y or N.",
    "On Y it copies the fonts into WEBFONTS beside WIN.INI, writes a .FOT file for",
    "each, adds them to [fonts] in WIN.INI and sets the [INTL] fonts of",
    "NETSCAPE.INI, each first saved here as WIN.Snn or NETSCAPE.Snn (nn 00-99).",
    "QORVAL /U takes all that back, after the same question; nothing else changes.",
    "",
    "Exit codes (IF ERRORLEVEL in a batch file):",
    "  0    finished: done, nothing to do, answered N, or Ctrl-C",
    "  1    stopped before its work for lack of what it needs: DOS 5 or 6, the",
    "       name QORVAL (any extension), WIN.INI on the PATH, one of the six",
    "       fonts here or installed, a free backup name",
    "  64   a switch other than /? and /U: this screen, nothing changed",
    "  NNN  \"Runtime error NNN at PLACE.\": a DOS error code (2 file not found,",
    "       3 path not found, 5 access denied, ...), 101 disk full",
    "QORVAL /? prints this screen and changes nothing.",
};

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The next word of the tail from `at` on, its length in `length`; null after the
// last word.
static const char* NextWord(const char* at, uint8_t* length) {
    while (IsBlank(*at)) at++;
    if (!*at) return nullptr;
    const char* end = at;
    while (*end && !IsBlank(*end)) end++;
    *length = (uint8_t)(end - at);
    return at;
}

// True when the word is "/" and one of `letters`.
static bool IsSwitch(const char* word, uint8_t length, const char* letters) {
    if (length != 2 || word[0] != '/') return false;
    for (const char* letter = letters; *letter; letter++)
        if (word[1] == *letter) return true;
    return false;
}

// True when one word of the tail is "/" and one of `letters`.
static bool HasSwitch(const char* tail, const char* letters) {
    uint8_t length;
    for (const char* word = tail; (word = NextWord(word, &length)); word += length)
        if (IsSwitch(word, length, letters)) return true;
    return false;
}

bool AsksForUsage(const char* tail) { return HasSwitch(tail, "?"); }

bool AsksForUninstall(const char* tail) { return HasSwitch(tail, "Uu"); }

ShortText UnknownSwitch(const char* tail) {
    uint8_t length;
    ShortText unknown = TextOf("");
    for (const char* word = tail; (word = NextWord(word, &length)); word += length) {
        if ((word[0] != '/' && word[0] != '-') || IsSwitch(word, length, "?Uu")) continue;
        for (uint8_t i = 0; i < length; i++) AppendChar(unknown, (uint8_t)word[i]);
        break;
    }
    return unknown;
}

// The program's command tail, once read.
static const char* CommandTail() {
    static char tail[DosNameCapacity];
    DosCommandTail(tail, sizeof tail);
    return tail;
}

void ShowUsageWhenAsked() {
    const char* tail = CommandTail();
    ShortText unknown = UnknownSwitch(tail);
    if (unknown.Length == 0 && !AsksForUsage(tail)) return;
    for (const char* line : UsageLines) WriteLine(line);
    if (unknown.Length == 0) DosExit(0);
    WriteErrorLine("Unknown switch ", unknown, ": QORVAL takes only /? and /U; nothing was changed");
    DosExit(ExitUsageError);
}

bool UninstallAsked() { return AsksForUninstall(CommandTail()); }
