// known_names.h: what the DOS port has learned of names from its own calls, so
// that a look DOS would answer the same way is not made again (private to
// platform/dos). Nothing but the program changes the disk while it runs; every
// entry the program makes is told here (NoteEntryMade).
#ifndef QORVAL_KNOWN_NAMES_H
#define QORVAL_KNOWN_NAMES_H

#include <stdint.h>

// The name a look found absent last (DOS's error 2), as written, until the next
// entry made: a create of a free name just looked up is not looked up again.
void NoteAbsent(const char* name);
bool IsKnownAbsent(const char* name);

// The directory the program made last: until another is made or one removed,
// a plain 8.3 name in it (its name as written, then "\") is there only when the
// program has made it.
void NoteNewDirectory(const char* name);
bool IsAbsentFromNewDirectory(const char* name);

// An entry made: a create, the new name of a rename, a new directory.
void NoteEntryMade(const char* name);

// The directory found last (its first `length` bytes), and so the directories on
// its way. DOSBox cannot rename or remove a directory, so one stays a directory
// for the run, unless the program removes one (ForgetDirectories, which also
// forgets the directory made).
bool IsKnownDirectory(const char* name, uint16_t length);
void NoteDirectory(const char* name, uint16_t length);
void ForgetDirectories();

#endif
