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
    "directory on the PATH (SET PATH=C:\\DOS;C:\\WINDOWS).",
    "",
    "QORVAL lists the fonts it finds, tells what it will change and asks Y or N.",
    "On Y it copies the fonts into WEBFONTS beside WIN.INI, writes a .FOT file for",
    "each, adds them to [fonts] in WIN.INI and sets the [INTL] fonts of",
    "NETSCAPE.INI, each first saved here as WIN.Snn or NETSCAPE.Snn (nn 00-99).",
    "QORVAL /U takes all that back, after the same question; nothing else changes.",
    "",
    "Exit codes (IF ERRORLEVEL in a batch file):",
    "  0    finished: done, nothing to do, answered N, or Ctrl-C",
    "  1    stopped before its work for lack of what it needs (DOS 5 or 6,",
    "       the name QORVAL.EXE, WIN.INI on the PATH, a free backup name)",
    "  NNN  \"Runtime error NNN at PLACE.\": a DOS error code (2 file not found,",
    "       3 path not found, 5 access denied, ...), 101 disk full",
    "",
    "QORVAL /? prints this screen and changes nothing.",
};

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// True when one word of the tail is a switch: "/" and one of `letters`.
static bool HasSwitch(const char* tail, const char* letters) {
    for (const char* at = tail; *at;) {
        if (IsBlank(*at)) {
            at++;
            continue;
        }
        const char* word = at;
        while (*at && !IsBlank(*at)) at++;
        if (at - word != 2 || word[0] != '/') continue;
        for (const char* letter = letters; *letter; letter++)
            if (word[1] == *letter) return true;
    }
    return false;
}

bool AsksForUsage(const char* tail) { return HasSwitch(tail, "?"); }

bool AsksForUninstall(const char* tail) { return HasSwitch(tail, "Uu"); }

// The program's command tail, once read.
static const char* CommandTail() {
    static char tail[DosNameCapacity];
    DosCommandTail(tail, sizeof tail);
    return tail;
}

void ShowUsageWhenAsked() {
    if (!AsksForUsage(CommandTail())) return;
    for (const char* line : UsageLines) WriteLine(line);
    DosExit(0);
}

bool UninstallAsked() { return AsksForUninstall(CommandTail()); }
