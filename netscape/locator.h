// locator.h: where the browser keeps NETSCAPE.INI, from WIN.INI's [netscape] ini=.
#ifndef QORVAL_LOCATOR_H
#define QORVAL_LOCATOR_H

#include "text/text_file.h"

// Reads WIN.INI (`winIni`, open at its start) for [netscape] ini= and sets
// NetscapeIniPath to the full path of the file it names, or leaves it empty.
void LocateNetscapeIni(TextFile& winIni);

#endif
