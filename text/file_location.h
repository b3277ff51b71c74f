// file_location.h: whether a file is there, its full path, and where WIN.INI is
// along PATH. None of these reports an error: a failure is false or empty.
#ifndef QORVAL_FILE_LOCATION_H
#define QORVAL_FILE_LOCATION_H

#include "text/short_text.h"

// True when the file can be opened for reading (the name as written, relative
// names against the working directory) and is not a character device.
bool FileExists(const ShortText& name);

// The full, upper-case path of an existing file (not a directory), else empty.
ShortText ResolveExisting(const ShortText& name);

// The path under which `name` was found along PATH, written as PATH writes it,
// or the bare name when only the working directory holds it; else empty.
ShortText FindOnPath(const ShortText& name);

#endif
