// new_directory.h: the directory the run makes for the files it adds (WEBFONTS),
// and what the run knows of the names in it: while it is not there (a look before
// the first change found it absent) no name in it is taken, and once the run has
// made it a name of its own there is free until the run begins a file under it,
// so no look is needed to learn either.
#ifndef QORVAL_NEW_DIRECTORY_H
#define QORVAL_NEW_DIRECTORY_H

#include "text/short_text.h"

// A new run: no directory made, none known absent.
void ForgetMadeDirectory();

// A look found no entry named `path`, where the run is to make its directory.
// `path` must live until the run ends (a program-wide value).
void NoteDirectoryAbsent(const ShortText& path);

// Makes the directory `path` unless it is one already: true when this run made
// it. Any other outcome (a file of that name, a path that is not there, a refusal,
// a failing look) ends the run with the error of the call that failed, at
// `place`, before anything is put in it. `path` must live until the run ends (a
// program-wide value).
bool MakeDirectoryUnlessThere(const ShortText& path, const char* place);

// True when no entry can have the name: it is the directory known absent or the
// one this run made, "\", and a plain upper-case 8.3 name (one DOS keeps as it is
// written) under which the run has begun no file.
bool IsKnownAbsent(const ShortText& name);
// A file is begun under `name`: a name in the made directory is no longer free.
void NoteFileBegun(const ShortText& name);

#endif
