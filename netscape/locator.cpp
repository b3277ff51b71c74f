// locator.cpp: the [netscape] ini= entry of WIN.INI.
#include "netscape/locator.h"

#include "model/run_state.h"
#include "text/console.h"
#include "text/file_location.h"
#include "text/ini_section.h"
#include "text/run_error.h"

void LocateNetscapeIni(TextFile& winIni, PassedSection* passed) {
    if (passed)
        SeekPassedSection(winIni, WinIniPath, *passed);
    else
        SeekSection(winIni, NetscapeEntrySection);
    WriteChars("Looking for Netscape entry in ");
    WriteText(WinIniPath);
    WriteLine(" ..");
    ShortText line;
    if (!SeekEntry(winIni, "ini=", 3, line)) {
        WriteErrorLine("Netscape is left alone: ", WinIniPath, " has no [netscape] ini= entry");
        return;
    }
    NetscapeIniPath = EntryValue(line);
    WriteChars("Found NETSCAPE.INI file name .. ");
    WriteText(NetscapeIniPath);
    if (FileExists(NetscapeIniPath)) {
        NetscapeIniPath = ResolveExisting(NetscapeIniPath);
        // Gone since it opened: never taken for a file that was not there.
        if (NetscapeIniPath.Length == 0) RunTimeError(DosErrorFileNotFound, "ResolveExisting");
        WriteLine(" .. File was found ");
    } else {
        NetscapeIniPath.Length = 0;
        WriteLine(" .. File does not exist");
    }
}
