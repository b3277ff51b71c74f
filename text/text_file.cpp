// text_file.cpp: buffered line reading over DOS file handles. Line ends are found
// in the block in place by string searches (memchr, a string instruction on DOS),
// and lines handed on as runs of bytes inside the block or copied whole.
#include "text/text_file.h"

#include "platform/platform.h"
#include "text/run_error.h"

const uint8_t CarriageReturn = 13, LineFeed = 10, CtrlZ = 26;

// Aligned for any record a block is taken for.
alignas(4) static uint8_t Blocks[TextBlockCount][TextBlockSize];
static const void* BlockOwner[TextBlockCount];

void ForgetTextFiles() {
    for (uint16_t k = 0; k < TextBlockCount; k++) BlockOwner[k] = nullptr;
}

static void RequireOpen(const TextFile& file, const char* place) {
    if (!file.IsOpen) RunTimeError(ErrorFileNotOpen, place);
}

uint8_t* TakeTextBlock(const void* owner, const char* place) {
    for (uint16_t k = 0; k < TextBlockCount; k++)
        if (BlockOwner[k] == owner) return Blocks[k];
    for (uint16_t k = 0; k < TextBlockCount; k++)
        if (BlockOwner[k] == nullptr) {
            BlockOwner[k] = owner;
            return Blocks[k];
        }
    RunTimeError(ErrorTooManyOpenFiles, place);
}

void ReleaseTextBlock(const void* owner) {
    for (uint16_t k = 0; k < TextBlockCount; k++)
        if (BlockOwner[k] == owner) BlockOwner[k] = nullptr;
}

static void Open(TextFile& file, const ShortText& name, bool digesting) {
    const char* place = "OpenTextFile";
    uint8_t* block = TakeTextBlock(&file, place);
    uint16_t handle;
    uint16_t error = DosOpenForReading(AsDosName(name).Chars, &handle);
    if (error) RunTimeError(error, place);
    file.IsOpen = true;
    file.TailPending = file.CtrlZSeen = file.FileEnded = file.Started = file.HeldWhole = false;
    file.LineFeedDue = false;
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
    ReleaseTextBlock(&file);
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
    file.TailPending = file.LineFeedDue = false;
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
    while (file.Next == file.Count) {
        if (file.CtrlZSeen || !ReadBlock(file)) {
            file.Count = file.Next;
            return false;
        }
        FindTextInBlock(file);
        if (file.LineFeedDue && file.Count > 0 && file.Block[0] == LineFeed) file.Next = 1;
        file.LineFeedDue = false;
    }
    return true;
}

// The length of the line at `bytes`: up to its first CR or LF, or all `count`
// bytes when none is one. Written out where lines are taken one after another
// (InlineLineLength); elsewhere called.
__attribute__((always_inline)) static inline uint16_t InlineLineLength(const uint8_t* bytes,
                                                                       uint16_t count) {
    const void* end = __builtin_memchr(bytes, CarriageReturn, count);
    if (end) count = (uint16_t)((const uint8_t*)end - bytes);
    end = __builtin_memchr(bytes, LineFeed, count);
    return end ? (uint16_t)((const uint8_t*)end - bytes) : count;
}

__attribute__((noinline)) static uint16_t LineLength(const uint8_t* bytes, uint16_t count) {
    return InlineLineLength(bytes, count);
}

// Takes the line end at the file's position in the block: CR LF, CR or LF. A CR
// that ends the block's text may have its LF first in the next block, which is
// not read here: the bytes of the line stay where they are until the next call.
__attribute__((always_inline)) static inline void TakeLineEnd(TextFile& file) {
    if (file.Block[file.Next++] != CarriageReturn) return;
    if (file.Next < file.Count) {
        if (file.Block[file.Next] == LineFeed) file.Next++;
    } else if (!file.CtrlZSeen) {
        file.LineFeedDue = true;
    }
}

bool TakeTextRun(TextFile& file, TextRun& run) {
    RequireOpen(file, "ReadTextLine");
    if (!HaveByte(file)) return false;
    run.Bytes = file.Block + file.Next;
    run.Count = LineLength(run.Bytes, (uint16_t)(file.Count - file.Next));
    file.Next = (uint16_t)(file.Next + run.Count);
    run.LineEnded = file.Next < file.Count;  // else the line goes on in the next block
    if (run.LineEnded) {
        TakeLineEnd(file);
        file.TailPending = false;
    }
    return true;
}

bool TakeCrLfLines(TextFile& file, TextRun& run) {
    RequireOpen(file, "ReadTextLine");
    if (file.TailPending || !HaveByte(file)) return false;
    const uint8_t* block = file.Block;
    uint16_t at = file.Next, count = file.Count;
    while (at < count) {
        uint16_t end = (uint16_t)(at + InlineLineLength(block + at, (uint16_t)(count - at)));
        if (end + 1 >= count || block[end] != CarriageReturn || block[end + 1] != LineFeed) break;
        at = (uint16_t)(end + 2);
    }
    if (at == file.Next) return false;
    run.Bytes = block + file.Next;
    run.Count = (uint16_t)(at - file.Next);
    run.LineEnded = true;
    file.Next = at;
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

static bool IsLineEnd(uint8_t c) { return c == CarriageReturn || c == LineFeed; }

bool SkipToLineStarting(TextFile& file, uint8_t mark) {
    RequireOpen(file, "ReadTextLine");
    SkipLineTail(file);
    while (HaveByte(file)) {
        const uint8_t* block = file.Block;
        uint16_t start = file.Next, count = file.Count, from = start;  // start: a line's start
        // Each `mark` in the block, until one stands first on its line after spaces.
        while (const void* found = __builtin_memchr(block + from, mark, (uint16_t)(count - from))) {
            uint16_t first = (uint16_t)((const uint8_t*)found - block);
            from = (uint16_t)(first + 1);
            while (first > start && block[first - 1] == ' ') first--;
            if (first == start || IsLineEnd(block[first - 1])) {
                file.Next = first;
                return true;
            }
        }
        // None: on to the block's last line, which may run on into the next block.
        uint16_t last = count;
        while (last > start && !IsLineEnd(block[last - 1])) last--;
        if (last < count) {
            file.Next = last;
            return true;
        }
        file.Next = count;  // the block's text ends with a line end
        if (block[count - 1] == CarriageReturn && !file.CtrlZSeen) file.LineFeedDue = true;
    }
    return false;
}

bool TextEndReached(TextFile& file) {
    RequireOpen(file, "ReadTextLine");
    SkipLineTail(file);
    return !HaveByte(file);
}

// Most lines lie whole in the block with their line end: one step of the loop.
void ReadTextLine(TextFile& file, ShortText& line) {
    if (!file.IsOpen || file.TailPending) {
        RequireOpen(file, "ReadTextLine");
        SkipLineTail(file);
    }
    line.Length = 0;
    while (file.Next < file.Count || HaveByte(file)) {
        const uint8_t* start = file.Block + file.Next;
        uint16_t left = (uint16_t)(file.Count - file.Next), run = InlineLineLength(start, left);
        uint16_t room = (uint16_t)(ShortTextCapacity - line.Length);
        bool tail = run > room;  // the rest stays for TakeTextRun or the next read
        if (tail) run = room;
        __builtin_memcpy(line.Chars + line.Length, start, run);
        line.Length = (uint8_t)(line.Length + run);
        file.Next = (uint16_t)(file.Next + run);
        if (tail) {
            file.TailPending = true;
            return;
        }
        if (run < left) {
            TakeLineEnd(file);
            if (line.Length <= ShortTextCapacity - 2) {  // a CR LF after the line: see text_file.h
                line.Chars[line.Length] = CarriageReturn;
                line.Chars[line.Length + 1] = LineFeed;
            }
            return;
        }
    }
    if (line.Length < ShortTextCapacity) line.Chars[line.Length] = 0;  // the text ended: no line end
}
