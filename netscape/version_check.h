// version_check.h: the browser's version from NETSCAPE.INI [Main] Mozilla=.
#ifndef QORVAL_VERSION_CHECK_H
#define QORVAL_VERSION_CHECK_H

#include "text/ini_section.h"
#include "text/text_file.h"

// Reads NETSCAPE.INI (`netscapeIni`, open at its start) for [Main] Mozilla= and
// sets NetscapeVersion (empty without an entry) and NetscapeVersionSupported. The
// file is left after the Mozilla= line; a header of section passed->Name on the way
// is noted in `passed`.
void CheckNetscapeVersion(TextFile& netscapeIni, PassedSection* passed = nullptr);

// True when the label is one of the versions handled, exactly.
bool IsSupportedVersion(const ShortText& label);

#endif
