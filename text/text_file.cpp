// text_file.cpp: buffered line reading and writing over DOS file handles. Lines
// are scanned and copied as runs of bytes inside the block, so the cost per byte
// is one loop step.
#include "text/text_file.h"

#include "platform/platform.h"
#include "text/run_error.h"

const uint8_t CarriageReturn = 13, LineFeed = 10, CtrlZ = 26;
const uint16_t ErrorTooManyOpenFiles = 4;

// HeldWhole before the first read, and after one that did not hold the whole text.
const uint16_t FirstBlockDue = 0xFFFF, NotHeldWhole = 0xFFFE;

static uint8_t Blocks[TextBlockCount][TextBlockSize];
static TextFile* BlockOwner[TextBlockCount];

static void RequireOpen(const TextFile& file, bool writing, const char* place) {
    CheckPendingError();
    if (!file.IsOpen || file.Writing != writing) RunTimeError(ErrorFileNotOpen, place);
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

static void StartFile(TextFile& file, uint16_t handle, bool writing, uint8_t* block) {
    file.IsOpen = true;
    file.Writing = writing;
    file.TextOver = false;
    file.TailPending = false;
    file.FileEnded = false;
    file.Handle = handle;
    file.Next = 0;
    file.Count = 0;
    file.Block = block;
    file.HeldWhole = FirstBlockDue;
    StartDigest(file.Written);
}

// Opens an existing file for reading, or creates (empties) one for writing, and
// gives it a block.
static void StartOn(TextFile& file, const ShortText& name, bool writing, const char* place) {
    CheckPendingError();
    uint8_t* block = TakeBlock(file, place);
    DosNameChars dosName = AsDosName(name);
    uint16_t handle;
    uint16_t error = writing ? DosCreate(dosName.Chars, &handle) : DosOpenForReading(dosName.Chars, &handle);
    if (error) RunTimeError(error, place);
    StartFile(file, handle, writing, block);
}

void OpenTextForReading(TextFile& file, const ShortText& name) { StartOn(file, name, false, "OpenTextFile"); }

void CreateTextFile(TextFile& file, const ShortText& name) { StartOn(file, name, true, "CreateTextFile"); }

static void FlushBlock(TextFile& file) {
    if (file.Next == 0) return;
    uint16_t done;
    uint16_t error = DosWrite(file.Handle, file.Block, file.Next, &done);
    if (error) RunTimeError(error, "WriteTextLine");
    if (done != file.Next) RunTimeError(ErrorDiskWrite, "WriteTextLine");
    AddToDigest(file.Written, file.Block, file.Next);
    file.Next = 0;
}

void CloseTextFile(TextFile& file) {
    RequireOpen(file, file.Writing, "CloseTextFile");
    if (file.Writing) {
        FlushBlock(file);
        uint16_t error = DosCloseCommits() ? 0 : DosCommit(file.Handle);
        if (error) RunTimeError(error, "CommitFile");
    }
    file.IsOpen = false;
    ReleaseBlock(file);
    uint16_t error = DosClose(file.Handle);
    if (error) RunTimeError(error, "CloseTextFile");
}

void RewindTextFile(TextFile& file, const ShortText& name) {
    RequireOpen(file, false, "CloseTextFile");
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

static bool TextEndsHere(TextFile& file) { return !HaveByte(file); }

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

static void WriteBytes(TextFile& file, const uint8_t* bytes, uint16_t count) {
    while (count > 0) {
        if (file.Next == TextBlockSize) FlushBlock(file);
        uint16_t room = (uint16_t)(TextBlockSize - file.Next);
        uint16_t n = count < room ? count : room;
        __builtin_memcpy(file.Block + file.Next, bytes, n);
        file.Next = (uint16_t)(file.Next + n);
        bytes += n;
        count = (uint16_t)(count - n);
    }
}

// Takes the rest of the current line and its line end, writing the bytes to `to`
// when it is given.
static void PassLineTail(TextFile& from, TextFile* to) {
    while (HaveByte(from)) {
        uint16_t run = RunLength(from);
        if (to) WriteBytes(*to, from.Block + from.Next, run);
        from.Next = (uint16_t)(from.Next + run);
        if (TookLineEnd(from)) break;
    }
    from.TailPending = false;
}

bool TextAtEnd(TextFile& file) {
    RequireOpen(file, false, "ReadTextLine");
    if (file.TailPending) PassLineTail(file, nullptr);
    return TextEndsHere(file);
}

void ReadTextLine(TextFile& file, ShortText& line) {
    RequireOpen(file, false, "ReadTextLine");
    if (file.TailPending) PassLineTail(file, nullptr);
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

void CopyLineTail(TextFile& from, TextFile& to) {
    RequireOpen(to, true, "WriteTextLine");
    if (from.TailPending) PassLineTail(from, &to);
}

void CopyLinesToEnd(TextFile& from, TextFile& to) {
    RequireOpen(from, false, "ReadTextLine");
    RequireOpen(to, true, "WriteTextLine");
    if (from.TailPending) PassLineTail(from, nullptr);
    bool lineOpen = false;  // bytes of a line are written, its line end is not
    while (HaveByte(from)) {
        uint16_t run = RunLength(from);
        WriteBytes(to, from.Block + from.Next, run);
        from.Next = (uint16_t)(from.Next + run);
        if (run > 0) lineOpen = true;
        if (!TookLineEnd(from)) continue;  // the block ended inside a line
        EndTextLine(to);
        lineOpen = false;
    }
    if (lineOpen) EndTextLine(to);
}

void WriteTextPiece(TextFile& file, const ShortText& text) {
    RequireOpen(file, true, "WriteTextLine");
    WriteBytes(file, text.Chars, text.Length);
}

void EndTextLine(TextFile& file) {
    RequireOpen(file, true, "WriteTextLine");
    static const uint8_t LineEnd[2] = {CarriageReturn, LineFeed};
    WriteBytes(file, LineEnd, 2);
}

void CopyLineWhole(TextFile& from, const ShortText& line, TextFile& to) {
    WriteTextPiece(to, line);
    CopyLineTail(from, to);
    EndTextLine(to);
}

void WriteTextLine(TextFile& file, const ShortText& text) {
    WriteTextPiece(file, text);
    EndTextLine(file);
}
