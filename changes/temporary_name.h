// temporary_name.h: names for files the run writes before they take their place.
#ifndef QORVAL_TEMPORARY_NAME_H
#define QORVAL_TEMPORARY_NAME_H

#include "text/short_text.h"

// The drive and directory part of `path`, through its last "\" (or "C:" of
// C:NAME); empty for a bare name, which lies in the working directory.
ShortText DirectoryPart(const ShortText& path);
// True when the two paths have the same directory part, as written.
bool SameDirectoryPart(const ShortText& a, const ShortText& b);

// True when no entry of any kind has the name, hidden ones and directories
// included: known so (new_directory.h), else looked at. A look that fails
// otherwise than with "file not found" ends the run at `place`.
bool NameIsFree(const ShortText& name, const char* place);

// The temporary names of a directory, in the order they are tried: number -1 is
// QORVAL.$$$, 0 to 99 are QORVAL.$00 to QORVAL.$99.
const int8_t FirstTemporary = -1, LastTemporary = 99;
// Before the first: the number to search from the start with.
const int8_t BeforeTemporaries = -2;
// The temporary name `number` beside `path`: in its directory part.
ShortText TemporaryName(const ShortText& path, int8_t number);

// The number of the first temporary name beside `path` after number `after` that
// no entry has, hidden ones and directories included, or BeforeTemporaries when
// none of them is free. Only looks; the caller creates the file. A directory that
// cannot be looked at ends the run at `place`.
int8_t FreeTemporaryAfter(const ShortText& path, int8_t after, const char* place);

#endif
