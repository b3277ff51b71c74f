// file_location.h: whether a file is there, its full path, and where WIN.INI is
// along PATH. An entry counts as absent only when DOS says so (file not found,
// path not found, no more files) or when it is a directory or a character device;
// any other failure (access denied on a file, a sharing violation, a read error, a
// drive not ready) cannot tell, and ends the run with its runtime error there,
// before anything is changed.
#ifndef QORVAL_FILE_LOCATION_H
#define QORVAL_FILE_LOCATION_H

#include "text/short_text.h"

// True when a failed look at a name (an open, a search, an attribute query)
// says that no entry has it: DOS errors 2, 3 and 18. Any other failure is a look
// that could not be made.
bool SaysAbsent(uint16_t error);

// True when the file is there to be read (the name as written, relative names
// against the working directory): it opens, and is not a character device. The
// file found stays open, unread, for the reading that follows (TakeFoundFile), until
// the next FileExists: a test and then the reading of the same file cost one open.
bool FileExists(const ShortText& name);

// The handle of the file the last FileExists found, when it is `name` (as written)
// and no one has taken it yet: true, and it is the caller's. Any other name closes
// it: it is not wanted any more.
bool TakeFoundFile(const ShortText& name, uint16_t* handle);
// A new run: no file is found (one a run that ended early left open is not closed).
void ForgetFoundFile();

// True when an entry of the name exists and is a file (neither a directory nor a
// volume label), by its attributes; the file is not opened. No entry (file or path
// not found) is false; a look that cannot tell ends the run at `place`.
bool IsFile(const ShortText& name, const char* place);

// The full path of `name` as DOS expands it (DosExpandPath), in capitals: 0, or
// DOS's error (`full` is then empty). The file need not exist.
uint16_t ExpandName(const ShortText& name, ShortText& full);

// The full, upper-case path of an existing file (not a directory), else empty.
ShortText ResolveExisting(const ShortText& name);

// The path under which `name` was found along PATH, written as PATH writes it,
// or the bare name when only the working directory holds it; else empty.
ShortText FindOnPath(const ShortText& name);

#endif
