// held_break.cpp: the held Ctrl-Break and the record of what is done.
#include "changes/held_break.h"

#include "platform/platform.h"
#include "text/console.h"

enum DoneKind : uint8_t { SavedStep, FontsStep, ChangedStep };

struct DoneStep {
    DoneKind Kind;
    const ShortText* Path;  // the saved or changed file, or the font directory
    char BackupName[13];    // SavedStep: the 8.3 backup name
    int16_t Copied, Due;    // FontsStep
};

const uint8_t DoneCapacity = 5;  // two backups, the fonts, two rewrites

static DoneStep Done[DoneCapacity];
static uint8_t DoneCount;

void HoldBreakForChanges() {
    DoneCount = 0;
    DosHoldBreak(true);
}

static DoneStep* NextStep(DoneKind kind, const ShortText& path) {
    if (DoneCount == DoneCapacity) return &Done[DoneCapacity - 1];
    DoneStep* step = &Done[DoneCount++];
    step->Kind = kind;
    step->Path = &path;
    return step;
}

void NoteSaved(const ShortText& path, const ShortText& backupName) {
    CopyToChars(backupName, NextStep(SavedStep, path)->BackupName, sizeof Done[0].BackupName);
}

void NoteFontsCopied(int16_t copied, int16_t due, const ShortText& directory) {
    bool again = DoneCount > 0 && Done[DoneCount - 1].Kind == FontsStep;
    DoneStep* step = again ? &Done[DoneCount - 1] : NextStep(FontsStep, directory);
    step->Copied = copied;
    step->Due = due;
}

void NoteChanged(const ShortText& path) { NextStep(ChangedStep, path); }

static void WriteStep(const DoneStep& step) {
    if (step.Kind == FontsStep) {
        WriteNumber(step.Copied);
        WriteChars(" of ");
        WriteNumber(step.Due);
        WriteChars(" fonts copied to ");
        WriteText(*step.Path);
        return;
    }
    WriteText(*step.Path);
    if (step.Kind == ChangedStep) {
        WriteChars(" changed");
        return;
    }
    WriteChars(" saved as ");
    WriteChars(step.BackupName);
}

void StopHereOnBreak() {
    if (!DosTakeBreak()) return;
    WriteChars("Stopped at Ctrl-Break. Done: ");
    for (uint8_t i = 0; i < DoneCount; i++) {
        if (i > 0) WriteChars("; ");
        WriteStep(Done[i]);
    }
    WriteLine(". Nothing else is changed.");
    DosExit(0);
}

void ReleaseBreak() {
    StopHereOnBreak();
    DosHoldBreak(false);
}
