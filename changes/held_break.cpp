// held_break.cpp: the held Ctrl-Break and the record of what is done.
#include "changes/held_break.h"

#include "platform/platform.h"
#include "text/console.h"

enum DoneKind : uint8_t { SavedStep, FontsStep, DeletedStep, WrittenStep, ChangedStep, RemovedStep };

struct DoneStep {
    DoneKind Kind;
    const ShortText* Path;  // the saved, changed or removed file, or the font directory
    char BackupName[13];    // SavedStep: the 8.3 backup name
    int16_t Count, Due;     // FontsStep, DeletedStep
};

// Two backups, the record, the fonts or the deletions, two rewrites, the directory
// removed.
const uint8_t DoneCapacity = 7;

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

// A count of `kind`: a later count replaces the last one.
static void NoteCount(DoneKind kind, int16_t count, int16_t due, const ShortText& directory) {
    bool again = DoneCount > 0 && Done[DoneCount - 1].Kind == kind;
    DoneStep* step = again ? &Done[DoneCount - 1] : NextStep(kind, directory);
    step->Count = count;
    step->Due = due;
}

void NoteFontsCopied(int16_t copied, int16_t due, const ShortText& directory) {
    NoteCount(FontsStep, copied, due, directory);
}

void NoteFilesDeleted(int16_t deleted, int16_t due, const ShortText& directory) {
    NoteCount(DeletedStep, deleted, due, directory);
}

void NoteWritten(const ShortText& path) { NextStep(WrittenStep, path); }

void NoteChanged(const ShortText& path) { NextStep(ChangedStep, path); }

void NoteRemoved(const ShortText& path) { NextStep(RemovedStep, path); }

static void WriteStep(const DoneStep& step) {
    if (step.Kind == FontsStep || step.Kind == DeletedStep) {
        WriteNumber(step.Count);
        WriteChars(" of ");
        WriteNumber(step.Due);
        WriteChars(step.Kind == FontsStep ? " fonts copied to " : " files deleted from ");
        WriteText(*step.Path);
        return;
    }
    WriteText(*step.Path);
    if (step.Kind == SavedStep) {
        WriteChars(" saved as ");
        WriteChars(step.BackupName);
    } else {
        WriteChars(step.Kind == WrittenStep ? " written" : step.Kind == ChangedStep ? " changed" : " removed");
    }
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
