// version_check.h: the browser's version from NETSCAPE.INI [Main] Mozilla=.
#ifndef QORVAL_VERSION_CHECK_H
#define QORVAL_VERSION_CHECK_H

#include "text/short_text.h"

// Opens NetscapeIniFile, sets NetscapeVersion (empty without an entry) and
// NetscapeVersionSupported. Leaves the file open after the Mozilla= line.
void CheckNetscapeVersion();

// True when the label is one of the versions handled, exactly.
bool IsSupportedVersion(const ShortText& label);

#endif
