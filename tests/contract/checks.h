// checks.h: what the groups of the contract test share: the printing of one line
// per check, and the one-line checks of single calls that several groups make.
#ifndef QORVAL_CONTRACT_CHECKS_H
#define QORVAL_CONTRACT_CHECKS_H

#include <stdint.h>

#include "platform/platform.h"
#include "text/short_text.h"

// ---- Printing ----
uint16_t Length(const char* s);
void Put(const char* s);
void PutNumber(uint32_t value);
void PutHex(uint8_t value);
void PutYesNo(bool yes);
void EndLine();
// "[text]" with bytes below 32 shown as \xNN, so that every byte is visible.
void PutQuoted(const char* bytes, uint16_t count);
void PutText(const ShortText& text);
// "name [argument] -> ", the start of a line of one call.
void Check(const char* name, const char* argument);
// The attribute byte in hexadecimal and as letters (rhsvda), or "-".
void PutAttributes(uint8_t attr);

// ---- One call, one line ----
void CheckAttributes(const char* name);
// The result of an attribute query alone.
void CheckLook(const char* name);
// Opens `name` for reading and prints its whole content and the error codes.
void CheckContent(const char* name);
// Writes `text` through a handle of DosCreateNew ("create") or DosOpenForWriting
// ("open for writing") and closes it.
void CheckWrite(const char* how, const char* name, const char* text);
void CheckDelete(const char* name);
void CheckDeleteLooked(const char* name);
void CheckRename(const char* from, const char* to);
void CheckMakeDirectory(const char* name);
void CheckMakeDirectoryLooked(const char* name);
void CheckSetAttributes(const char* name, uint8_t attr);
void CheckRemoveDirectory(const char* name);
void CheckExpand(const char* name);
void CheckFileExists(const char* name);
void CheckResolveExisting(const char* name);

// ---- The groups (each in a file of its own) ----
// environment_checks.cpp: version, own path, current directory, PATH, command tail,
// memory, Ctrl-Break held, keys; full paths and the file location toolkit.
void CheckSetting();
void CheckFullPaths();
void CheckPathWalk();
void CheckKeys();
// search_checks.cpp: DosFindFirst and DosFindNext. CheckSearch prints what one
// search finds, sorted by name (the order of a directory differs between the
// platforms), and the code that ended it.
void CheckSearch(const char* pattern, uint8_t mask);
void CheckSearches();
void CheckHiddenEntries();
// handle_checks.cpp: opens, reads, writes, commit and close; the file blocks.
void CheckReading();
void CheckWritingFiles();
void CheckFileBlocks();
// name_checks.cpp: the calls that change entries: delete, rename, directories,
// attributes; names through a file, wildcards.
void CheckEntryChanges();
// machine_checks.cpp (DOS only): the INT 23h and INT 24h handlers.
void CheckInterrupts();
void CheckHintOnTheScreen();
void CheckBreakNotHeld();
void CheckCriticalErrorAsked();

#endif
