// text_file.cpp: buffered line reading over DOS file handles. Lines are scanned
// and handed on as runs of bytes inside the block, so the cost per byte is one
// loop step.
#include "text/text_file.h"

#include "platform/platform.h"
#include "text/run_error.h"

const uint8_t CarriageReturn = 13, LineFeed = 10, CtrlZ = 26;
const uint16_t ErrorTooManyOpenFiles = 4;

// HeldWhole before the first read, and after one that did not hold the whole text.
const uint16_t FirstBlockDue = 0xFFFF, NotHeldWhole = 0xFFFE;

static uint8_t Blocks[TextBlockCount][TextBlockSize];
static TextFile* BlockOwner[TextBlockCount];

void ForgetTextFiles() {
    for (uint16_t k = 0; k < TextBlockCount; k++) BlockOwner[k] = nullptr;
}

static void RequireOpen(const TextFile& file, const char* place) {
    if (!file.IsOpen) RunTimeError(ErrorFileNotOpen, place);
}

// A block for `file`: the one it holds already (opened again without a close), or
// a free one.
static uint8_t* TakeBlock(TextFile& file, const char* place) {
    for (uint16_t k = 0; k < TextBlockCount; k++)
        if (BlockOwner[k] == &file) return Blocks[k];
    for (uint16_t k = 0; k < TextBlockCount; k++)
        if (BlockOwner[k] == nullptr) {
            BlockOwner[k] = &file;
            return Blocks[k];
        }
    RunTimeError(ErrorTooManyOpenFiles, place);
}

static void ReleaseBlock(TextFile& file) {
    for (uint16_t k = 0; k < TextBlockCount; k++)
        if (BlockOwner[k] == &file) BlockOwner[k] = nullptr;
}

void OpenTextForReading(TextFile& file, const ShortText& name) {
    const char* place = "OpenTextFile";
    uint8_t* block = TakeBlock(file, place);
    uint16_t handle;
    uint16_t error = DosOpenForReading(AsDosName(name).Chars, &handle);
    if (error) RunTimeError(error, place);
    file.IsOpen = true;
    file.TextOver = false;
    file.TailPending = false;
    file.FileEnded = false;
    file.Handle = handle;
    file.Next = 0;
    file.Count = 0;
    file.Block = block;
    file.HeldWhole = FirstBlockDue;
}

void CloseTextFile(TextFile& file) {
    RequireOpen(file, "CloseTextFile");
    file.IsOpen = false;
    ReleaseBlock(file);
    uint16_t error = DosClose(file.Handle);
    if (error) RunTimeError(error, "CloseTextFile");
}

void RewindTextFile(TextFile& file, const ShortText& name) {
    RequireOpen(file, "CloseTextFile");
    if (file.HeldWhole >= NotHeldWhole) {
        CloseTextFile(file);
        OpenTextForReading(file, name);
        return;
    }
    file.Next = 0;
    file.Count = file.HeldWhole;
    file.TextOver = file.TailPending = false;
}

// True when a byte of the text is in the block (reading the next block when this
// one is used up); false at the end of the text. A read of a file that gives less
// than it was asked for has reached the file's end, so no further call is made to
// learn that; a block that holds a Ctrl-Z ends before it, and so does the text.
static bool HaveByte(TextFile& file) {
    if (file.TextOver) return false;
    if (file.Next == file.Count) {
        file.Next = file.Count = 0;
        if (!file.FileEnded) {
            uint16_t error = DosRead(file.Handle, file.Block, TextBlockSize, &file.Count);
            if (error) RunTimeError(error, "ReadTextLine");
            file.FileEnded = file.Count < TextBlockSize;
            const void* ctrlZ = __builtin_memchr(file.Block, CtrlZ, file.Count);
            if (ctrlZ) {
                file.Count = (uint16_t)((const uint8_t*)ctrlZ - file.Block);
                file.FileEnded = true;
            }
            bool first = file.HeldWhole == FirstBlockDue;
            file.HeldWhole = first && file.FileEnded ? file.Count : NotHeldWhole;
        }
        if (file.Count == 0) {
            file.TextOver = true;
            return false;
        }
    }
    return true;
}

// The number of bytes from the file's position up to a carriage return or the end
// of the block.
static uint16_t RunLength(const TextFile& file) {
    const uint8_t* start = file.Block + file.Next;
    uint16_t left = (uint16_t)(file.Count - file.Next);
    const void* end = __builtin_memchr(start, CarriageReturn, left);
    return end ? (uint16_t)((const uint8_t*)end - start) : left;
}

// After a run: true when it stopped at a line end, which is then taken (the
// carriage return and a line feed right after it); false when the block ended.
static bool TookLineEnd(TextFile& file) {
    if (file.Next == file.Count) return false;  // the line goes on in the next block
    file.Next++;
    if (HaveByte(file) && file.Block[file.Next] == LineFeed) file.Next++;
    return true;
}

bool TakeTextRun(TextFile& file, TextRun& run) {
    RequireOpen(file, "ReadTextLine");
    if (!HaveByte(file)) return false;
    run.Count = RunLength(file);
    run.Bytes = file.Block + file.Next;
    file.Next = (uint16_t)(file.Next + run.Count);
    run.LineEnded = TookLineEnd(file);
    if (run.LineEnded) file.TailPending = false;
    return true;
}

// Takes the rest of a line longer than 255 bytes and its line end.
static void SkipLineTail(TextFile& file) {
    TextRun run;
    while (file.TailPending && TakeTextRun(file, run)) {
    }
    file.TailPending = false;
}

bool TextAtEnd(TextFile& file) {
    RequireOpen(file, "ReadTextLine");
    SkipLineTail(file);
    return !HaveByte(file);
}

void ReadTextLine(TextFile& file, ShortText& line) {
    RequireOpen(file, "ReadTextLine");
    SkipLineTail(file);
    line.Length = 0;
    while (HaveByte(file)) {
        uint16_t run = RunLength(file);
        uint16_t room = (uint16_t)(ShortTextCapacity - line.Length);
        if (run > room) {
            __builtin_memcpy(line.Chars + line.Length, file.Block + file.Next, room);
            line.Length = ShortTextCapacity;
            file.Next = (uint16_t)(file.Next + room);
            file.TailPending = true;
            return;
        }
        __builtin_memcpy(line.Chars + line.Length, file.Block + file.Next, run);
        line.Length = (uint8_t)(line.Length + run);
        file.Next = (uint16_t)(file.Next + run);
        if (TookLineEnd(file)) return;
    }
}
