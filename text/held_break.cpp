// held_break.cpp: the held Ctrl-Break and the record of what is done.
#include "text/held_break.h"

#include "platform/platform.h"
#include "text/console.h"

const uint8_t DoneCapacity = 5;  // backups and rewrites of two files, the fonts

static ShortText Done[DoneCapacity];
static uint8_t DoneCount;

void HoldBreakForChanges() {
    DoneCount = 0;
    DosHoldBreak(true);
}

void NoteDone(const ShortText& step) {
    if (DoneCount < DoneCapacity) Done[DoneCount++] = step;
}

void NoteDoneAgain(const ShortText& step) {
    if (DoneCount > 0) Done[DoneCount - 1] = step;
}

void NoteSaved(const ShortText& path, const ShortText& backupName) {
    ShortText step = path;
    AppendChars(step, " saved as ");
    AppendText(step, backupName);
    NoteDone(step);
}

void NoteChanged(const ShortText& path) {
    ShortText step = path;
    AppendChars(step, " changed");
    NoteDone(step);
}

void StopHereOnBreak() {
    if (!DosTakeBreak()) return;
    WriteChars("Stopped at Ctrl-Break. Done: ");
    for (uint8_t i = 0; i < DoneCount; i++) {
        if (i > 0) WriteChars("; ");
        WriteText(Done[i]);
    }
    WriteLine(". Nothing else is changed.");
    DosExit(0);
}

void ReleaseBreak() {
    StopHereOnBreak();
    DosHoldBreak(false);
}
