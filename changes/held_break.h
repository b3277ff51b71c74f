// held_break.h: Ctrl-Break while the run changes files. From the first change to
// the end of the last a Ctrl-Break is held; it ends the run only at a point where
// nothing is half done (between two files, never inside a replace), with one
// line that says what is done, and exit code 0 as at a Ctrl-C.
#ifndef QORVAL_HELD_BREAK_H
#define QORVAL_HELD_BREAK_H

#include "text/short_text.h"

void HoldBreakForChanges();

// What is done so far, in order, for that line. The paths are remembered by
// reference: they must live until the run ends (program-wide values).
// "C:\WINDOWS\WIN.INI saved as WIN.S00"
void NoteSaved(const ShortText& path, const ShortText& backupName);
// "2 of 3 fonts copied to C:\WINDOWS\WEBFONTS"; a later count replaces the last one.
void NoteFontsCopied(int16_t copied, int16_t due, const ShortText& directory);
// "1 of 4 files deleted from C:\WINDOWS\WEBFONTS"; a later count replaces the last one.
void NoteFilesDeleted(int16_t deleted, int16_t due, const ShortText& directory);
// "C:\WINDOWS\WEBFONTS\QORVAL.LST written"
void NoteWritten(const ShortText& path);
// "C:\WINDOWS\WIN.INI changed"
void NoteChanged(const ShortText& path);
// "C:\WINDOWS\WEBFONTS removed"
void NoteRemoved(const ShortText& path);

// A point where nothing is half done: a Ctrl-Break that came ends the run here.
void StopHereOnBreak();

// After the last change: a break still held is taken, then breaks act at once.
void ReleaseBreak();

#endif
