// version_check.cpp: the Mozilla= label and the versions handled.
#include "netscape/version_check.h"

#include "model/run_state.h"
#include "text/console.h"
#include "text/ini_section.h"

static const char* const SupportedVersions[] = {
    "Good-1.2",  "Good-1.1",  "Good-2.0",     "Good-2.01",     "Good-2.02",     "Good-3.0",
    "Good-3.01", "Good-3.02", "Good-3.0Gold", "Good-3.01Gold", "Good-3.02Gold",
};

bool IsSupportedVersion(const ShortText& label) {
    for (const char* version : SupportedVersions)
        if (SameText(label, version)) return true;
    return false;
}

void CheckNetscapeVersion(TextFile& netscapeIni, PassedSection* passed) {
    WriteChars("Checking your Netscape Version .. ");
    NetscapeVersion.Length = 0;
    SeekSection(netscapeIni, "Main", passed);
    ShortText line;
    if (!SeekEntry(netscapeIni, "Mozilla=", 2, line, passed)) return;  // the line stays open
    NetscapeVersion = EntryValue(line);
    WriteChars("it is  ");
    WriteText(NetscapeVersion);
    if (IsSupportedVersion(NetscapeVersion)) {
        NetscapeVersionSupported = true;
        WriteLine(" .. Very Good");
    } else {
        WriteLine(" .. BAD  cannot handle");
    }
}
