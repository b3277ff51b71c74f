// text_file.cpp: buffered line reading over DOS file handles. Lines are scanned
// and handed on as runs of bytes inside the block, so the cost per byte is one
// loop step.
#include "text/text_file.h"

#include "platform/platform.h"
#include "text/run_error.h"

const uint8_t CarriageReturn = 13, LineFeed = 10, CtrlZ = 26;
const uint16_t ErrorTooManyOpenFiles = 4;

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

static void Open(TextFile& file, const ShortText& name, bool digesting) {
    const char* place = "OpenTextFile";
    uint8_t* block = TakeBlock(file, place);
    uint16_t handle;
    uint16_t error = DosOpenForReading(AsDosName(name).Chars, &handle);
    if (error) RunTimeError(error, place);
    file.IsOpen = true;
    file.TailPending = file.CtrlZSeen = file.FileEnded = file.Started = file.HeldWhole = false;
    file.Digesting = digesting;
    file.Handle = handle;
    file.Next = file.Count = file.Read = 0;
    file.Block = block;
    StartDigest(file.Taken);
}

void OpenTextForReading(TextFile& file, const ShortText& name) { Open(file, name, false); }

void OpenTextForChecking(TextFile& file, const ShortText& name) { Open(file, name, true); }

void CloseTextFile(TextFile& file) {
    RequireOpen(file, "CloseTextFile");
    file.IsOpen = false;
    ReleaseBlock(file);
    uint16_t error = DosClose(file.Handle);
    if (error) RunTimeError(error, "CloseTextFile");
}

// The text of a block: its bytes up to the first Ctrl-Z.
static void FindTextInBlock(TextFile& file) {
    const void* ctrlZ = __builtin_memchr(file.Block, CtrlZ, file.Read);
    file.CtrlZSeen = ctrlZ != nullptr;
    file.Count = ctrlZ ? (uint16_t)((const uint8_t*)ctrlZ - file.Block) : file.Read;
}

void RewindTextFile(TextFile& file, const ShortText& name) {
    RequireOpen(file, "CloseTextFile");
    if (!file.HeldWhole) {
        bool digesting = file.Digesting;
        CloseTextFile(file);
        Open(file, name, digesting);
        return;
    }
    file.Next = 0;
    file.TailPending = false;
    FindTextInBlock(file);
}

// Reads the file's next block; false when the file has no more bytes. A read that
// gives less than it was asked for has reached the file's end, so no further call
// is made to learn that.
static bool ReadBlock(TextFile& file) {
    if (file.FileEnded) return false;
    uint16_t error = DosRead(file.Handle, file.Block, TextBlockSize, &file.Read);
    if (error) RunTimeError(error, "ReadTextLine");
    file.FileEnded = file.Read < TextBlockSize;
    file.HeldWhole = !file.Started && file.FileEnded;
    file.Started = true;
    file.Next = 0;
    if (file.Digesting) AddToDigest(file.Taken, file.Block, file.Read);
    return file.Read > 0;
}

// True when a byte of the text is in the block (reading the next block when this
// one is used up); false at the end of the text.
static bool HaveByte(TextFile& file) {
    if (file.Next < file.Count) return true;
    if (file.CtrlZSeen || !ReadBlock(file)) {
        file.Count = file.Next;
        return false;
    }
    FindTextInBlock(file);
    return file.Count > 0;
}

// The number of bytes from the file's position up to a line end or the end of the
// block's text.
static uint16_t RunLength(const TextFile& file) {
    const uint8_t* start = file.Block + file.Next;
    uint16_t left = (uint16_t)(file.Count - file.Next);
    const void* end = __builtin_memchr(start, CarriageReturn, left);
    if (end) left = (uint16_t)((const uint8_t*)end - start);
    end = __builtin_memchr(start, LineFeed, left);
    return end ? (uint16_t)((const uint8_t*)end - start) : left;
}

// After a run: true when it stopped at a line end, which is then taken (a carriage
// return and a line feed right after it, or a line feed alone); false when the
// block ended.
static bool TookLineEnd(TextFile& file) {
    if (file.Next == file.Count) return false;  // the line goes on in the next block
    uint8_t end = file.Block[file.Next++];
    if (end == CarriageReturn && HaveByte(file) && file.Block[file.Next] == LineFeed) file.Next++;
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

bool TakeBytesAfterText(TextFile& file, TextRun& run) {
    RequireOpen(file, "ReadTextLine");
    if (HaveByte(file) || !file.CtrlZSeen) return false;  // not at the text's end, or no Ctrl-Z
    if (file.Count == file.Read) {  // this block's bytes are taken: the next block's
        if (!ReadBlock(file)) return false;
        file.Count = 0;
    }
    run.Bytes = file.Block + file.Count;
    run.Count = (uint16_t)(file.Read - file.Count);
    run.LineEnded = false;
    file.Next = file.Count = file.Read;  // taken; the text stays at its end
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
