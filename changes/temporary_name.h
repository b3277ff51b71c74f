// temporary_name.h: names for files the run writes before they take their place.
#ifndef QORVAL_TEMPORARY_NAME_H
#define QORVAL_TEMPORARY_NAME_H

#include "text/short_text.h"

// The drive and directory part of `path`, through its last "\" (or "C:" of
// C:NAME); empty for a bare name, which lies in the working directory.
ShortText DirectoryPart(const ShortText& path);

// True when no entry of any kind has the name, hidden ones and directories
// included: known so in the directory the run made (new_directory.h), else looked
// at. A look that fails otherwise than with "file not found" ends the run at
// `place`.
bool NameIsFree(const ShortText& name, const char* place);

// A name in `directory` (a DirectoryPart) that no entry has, hidden ones and
// directories included: QORVAL.$$$, else the first free of QORVAL.$00 to
// QORVAL.$99. Only looks; the caller creates the file. None free (DOS's "file
// exists", 80), or a directory that cannot be looked at, ends the run.
ShortText FreeTemporaryName(const ShortText& directory);

#endif
