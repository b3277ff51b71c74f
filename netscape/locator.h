// locator.h: where the browser keeps NETSCAPE.INI, from WIN.INI's [netscape] ini=.
#ifndef QORVAL_LOCATOR_H
#define QORVAL_LOCATOR_H

#include "text/ini_section.h"
#include "text/text_file.h"

// The section of WIN.INI whose ini= entry names NETSCAPE.INI.
const char NetscapeEntrySection[] = "netscape";

// Reads WIN.INI (`winIni`, open at its start) for [netscape] ini= and sets
// NetscapeIniPath to the full path of the file it names, or leaves it empty. With
// `passed`, the reading of WIN.INI goes on from where it is (the place of the first
// [netscape] header, when an earlier search of it passed one).
void LocateNetscapeIni(TextFile& winIni, PassedSection* passed = nullptr);

#endif
