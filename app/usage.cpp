// usage.cpp: the short English usage screen of "QORVAL /?".
#include "app/usage.h"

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
    "NETSCAPE.INI. Each INI file is first saved in the current directory as",
    "WIN.Snn or NETSCAPE.Snn (nn = 00 to 99).",
    "",
    "Exit codes (IF ERRORLEVEL in a batch file):",
    "  0    finished: installed, nothing to do, answered N, or Ctrl-C",
    "  1    stopped before its work for lack of what it needs (DOS 5 or 6,",
    "       the name QORVAL.EXE, WIN.INI on the PATH, a free backup name)",
    "  NNN  \"Runtime error NNN at PLACE.\": a DOS error code (2 file not found,",
    "       3 path not found, 5 access denied, ...), 101 disk full",
    "",
    "QORVAL /? prints this screen and changes nothing.",
};

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool AsksForUsage(const char* tail) {
    for (const char* at = tail; *at;) {
        if (IsBlank(*at)) {
            at++;
            continue;
        }
        const char* word = at;
        while (*at && !IsBlank(*at)) at++;
        if (at - word == 2 && word[0] == '/' && word[1] == '?') return true;
    }
    return false;
}

void ShowUsageWhenAsked() {
    char tail[DosNameCapacity];
    DosCommandTail(tail, sizeof tail);
    if (!AsksForUsage(tail)) return;
    for (const char* line : UsageLines) WriteLine(line);
    DosExit(0);
}
