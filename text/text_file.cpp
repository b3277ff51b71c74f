// text_file.cpp: buffered line reading over DOS file handles. A file is read
// through the check block, a block's size at a time, into its text block; line
// ends are found there in place by string searches (memchr, a string instruction
// on DOS), and lines handed on as runs of bytes inside the block or copied whole.
#include "text/text_file.h"

#include "platform/platform.h"
#include "text/file_location.h"
#include "text/run_error.h"

const uint8_t CarriageReturn = 13, LineFeed = 10, CtrlZ = 26;

static void RequireOpen(const TextFile& file, const char* place) {
    if (!file.IsOpen) RunTimeError(ErrorFileNotOpen, place);
}

// Block, Count and Next start afresh: no CR is known in the block yet.
static void StartBlock(TextFile& file, uint16_t read) {
    file.Read = read;
    file.Next = 0;
    file.NoLfAhead = false;
}

void ForgetTextFiles() {
    ForgetBlocks();
    ForgetFoundFile();
}

// Nothing read yet: the file at its start.
static void StartReading(TextFile& file) {
    file.TailPending = file.CtrlZSeen = file.FileEnded = file.LineFeedDue = false;
    file.StageAt = file.StageEnd = 0;
    file.StageEnded = false;
    file.Count = 0;
    file.BlockAt = 0;
    StartBlock(file, 0);
    StartDigest(file.Taken);
}

// The file FileExists found open is taken as it is, unread.
static void Open(TextFile& file, const ShortText& name, bool digesting) {
    const char* place = "OpenTextFile";
    uint8_t* block = TakeTextBlock(&file, place);
    uint16_t handle;
    if (!TakeFoundFile(name, &handle)) {
        uint16_t error = DosOpenForReading(AsDosName(name).Chars, &handle);
        if (error) RunTimeError(error, place);
    }
    file.IsOpen = true;
    file.Started = file.HeldWhole = false;
    file.Digesting = digesting;
    file.Staged = TakeCheckBlock(&file);
    file.Handle = handle;
    file.Block = block;
    StartReading(file);
}

void OpenTextForReading(TextFile& file, const ShortText& name) { Open(file, name, false); }

void OpenTextForChecking(TextFile& file, const ShortText& name) { Open(file, name, true); }

void CloseTextFile(TextFile& file) {
    RequireOpen(file, "CloseTextFile");
    file.IsOpen = false;
    ReleaseTextBlock(&file);
    ReleaseCheckBlock(&file);
    uint16_t error = DosClose(file.Handle);
    if (error) RunTimeError(error, "CloseTextFile");
}

// The text of a block: its bytes up to the first Ctrl-Z. Read through the check
// block, whose fill was searched for it once (a search of a 2 KB block costs about
// what one of 60 KB does).
static void FindTextInBlock(TextFile& file) {
    uint16_t text = file.Read;
    if (file.Staged) {
        uint16_t start = (uint16_t)(file.StageAt - file.Read);  // where the block came from
        if (file.StageText < file.StageAt) text = (uint16_t)(file.StageText - start);  // in this block: the text ended before any other
    } else if (const void* ctrlZ = __builtin_memchr(file.Block, CtrlZ, file.Read)) {
        text = (uint16_t)((const uint8_t*)ctrlZ - file.Block);
    }
    file.CtrlZSeen = text < file.Read;
    file.Count = text;
}

// A file held whole in the check block is read again from there, without DOS.
void RewindTextFile(TextFile& file, const ShortText& name) {
    RequireOpen(file, "CloseTextFile");
    if (!file.HeldWhole) {
        bool digesting = file.Digesting;
        CloseTextFile(file);
        Open(file, name, digesting);
        return;
    }
    uint16_t held = file.StageEnd;
    StartReading(file);
    file.StageEnd = held;
    file.StageEnded = true;
}

// The size of a fill of the check block: whole text blocks, so that the text
// blocks lie in the file where they would without it.
static uint16_t StageFill() {
    uint16_t size = DosBlockSize();
    return size < TextBlockSize ? size : (uint16_t)(size / TextBlockSize * TextBlockSize);
}

// Reads the file's next block; false when the file has no more bytes. A read that
// gives less than it was asked for has reached the file's end, so no further call
// is made to learn that.
static bool ReadBlock(TextFile& file) {
    if (file.FileEnded) return false;
    file.BlockAt += file.Read;
    uint16_t read;
    if (file.Staged) {
        if (file.StageAt == file.StageEnd) {
            uint16_t fill = StageFill();
            uint16_t error = DosReadIntoBlock(file.Handle, CheckBlock, fill, &file.StageEnd);
            if (error) RunTimeError(error, "ReadTextLine");
            file.StageAt = 0;
            file.StageEnded = file.StageEnd < fill;
            file.HeldWhole = !file.Started && file.StageEnded;
            file.StageText = DosFindInBlock(CheckBlock, 0, file.StageEnd, CtrlZ);
        }
        uint16_t left = (uint16_t)(file.StageEnd - file.StageAt);
        read = left < TextBlockSize ? left : TextBlockSize;
        DosGetFromBlock(CheckBlock, file.StageAt, file.Block, read);
        file.StageAt = (uint16_t)(file.StageAt + read);
        file.FileEnded = file.StageEnded && file.StageAt == file.StageEnd;
    } else {
        uint16_t error = DosRead(file.Handle, file.Block, TextBlockSize, &read);
        if (error) RunTimeError(error, "ReadTextLine");
        file.FileEnded = read < TextBlockSize;
    }
    file.Started = true;
    StartBlock(file, read);
    if (file.Digesting) {
        file.TakenBefore = file.Taken;
        AddToDigest(file.Taken, file.Block, read);
    }
    return read > 0;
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

void ReturnToPosition(TextFile& file, const ShortText& name, uint32_t at) {
    RequireOpen(file, "ReadTextLine");
    file.TailPending = file.LineFeedDue = file.NoLfAhead = false;
    if (at >= file.BlockAt && at - file.BlockAt < file.Count) {  // in the block in hand
        file.Next = (uint16_t)(at - file.BlockAt);
        return;
    }
    // Where the text block that holds it starts: the blocks are a text block's size,
    // or a fill's where the check block is smaller.
    uint16_t size = file.Staged && DosBlockSize() < TextBlockSize ? DosBlockSize() : TextBlockSize;
    uint32_t block = at - at % size;
    if (file.HeldWhole) {
        uint16_t held = file.StageEnd;
        StartReading(file);
        file.StageEnd = held;
        file.StageEnded = true;
        file.StageAt = (uint16_t)block;
        file.BlockAt = block;
    } else {
        CloseTextFile(file);
        Open(file, name, false);
        while (file.BlockAt + file.Read < block && ReadBlock(file)) {
        }
    }
    HaveByte(file);
    file.Next = (uint16_t)(at - file.BlockAt);
}

// The end of the line that runs from `from` in the block: its first CR or LF, or
// the end of the text. The LF is looked for first and the CR only before it, both
// within the line where lines end in CR LF or LF alone; where no LF is left in the
// block (lines that end in CR alone), that is noted once and only the CR is looked
// for. So a line costs its own length whatever its line end. Written out where
// lines are taken one after another (InlineLineEnd); elsewhere called.
__attribute__((always_inline)) static inline uint16_t InlineLineEnd(TextFile& file, uint16_t from) {
    const uint8_t* block = file.Block;
    uint16_t end = file.Count;
    if (!file.NoLfAhead) {
        const void* lf = __builtin_memchr(block + from, LineFeed, (uint16_t)(end - from));
        if (lf) end = (uint16_t)((const uint8_t*)lf - block);
        else file.NoLfAhead = true;
    }
    const void* cr = __builtin_memchr(block + from, CarriageReturn, (uint16_t)(end - from));
    return cr ? (uint16_t)((const uint8_t*)cr - block) : end;
}

__attribute__((noinline)) static uint16_t LineEnd(TextFile& file, uint16_t from) {
    return InlineLineEnd(file, from);
}

// Takes the line end at the file's position in the block: CR LF, CR or LF. A CR
// that ends the block's text may have its LF first in the next block, which is not
// read here: the bytes of the line stay where they are until the next call.
__attribute__((always_inline)) static inline void TakeLineEnd(TextFile& file) {
    if (file.Block[file.Next++] != CarriageReturn) return;
    if (file.Next < file.Count) {
        if (file.Block[file.Next] == LineFeed) file.Next++;
        return;
    }
    if (!file.CtrlZSeen) file.LineFeedDue = true;
}

bool TakeTextRun(TextFile& file, TextRun& run) {
    RequireOpen(file, "ReadTextLine");
    if (!HaveByte(file)) return false;
    run.Bytes = file.Block + file.Next;
    run.Count = (uint16_t)(LineEnd(file, file.Next) - file.Next);
    file.Next = (uint16_t)(file.Next + run.Count);
    run.LineEnded = file.Next < file.Count;  // else the line goes on in the next block
    if (run.LineEnded) {
        TakeLineEnd(file);
        file.TailPending = false;
    }
    return true;
}

// A CR that ends the block's text may have its LF first in the next block: the
// line is left to TakeTextRun then.
uint16_t CopyWholeLines(TextFile& file, uint8_t* to, uint16_t room) {
    RequireOpen(file, "ReadTextLine");
    if (file.TailPending || !HaveByte(file)) return 0;
    const uint8_t* block = file.Block;
    uint16_t at = file.Next, count = file.Count, copied = 0;
    while (at < count) {
        uint16_t end = LineEnd(file, at), length = (uint16_t)(end - at);
        if (end == count || length + 2u > (uint16_t)(room - copied)) break;
        uint16_t next = (uint16_t)(end + 1);
        if (block[end] == CarriageReturn) {
            if (next == count && !file.CtrlZSeen) break;
            if (next < count && block[next] == LineFeed) next++;
        }
        __builtin_memcpy(to + copied, block + at, length);
        to[copied + length] = CarriageReturn;
        to[copied + length + 1] = LineFeed;
        copied = (uint16_t)(copied + length + 2);
        at = next;
    }
    file.Next = at;
    return copied;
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

// The lines end before the first `mark` that stands first on its line after spaces,
// else before the block's last line (which may run on into the next block, or end
// in a CR whose LF is the next block's first byte).
bool TakeLinesBefore(TextFile& file, uint8_t mark, TextRun& run) {
    RequireOpen(file, "ReadTextLine");
    if (file.TailPending || !HaveByte(file)) return false;
    const uint8_t* block = file.Block;
    uint16_t start = file.Next, count = file.Count, from = start, end = count;
    while (const void* found = __builtin_memchr(block + from, mark, (uint16_t)(count - from))) {
        uint16_t first = (uint16_t)((const uint8_t*)found - block);
        from = (uint16_t)(first + 1);
        while (first > start && block[first - 1] == ' ') first--;
        if (first == start || IsLineEnd(block[first - 1])) {
            end = first;
            break;
        }
    }
    if (end == count) {
        bool whole = block[count - 1] == LineFeed || (block[count - 1] == CarriageReturn && file.CtrlZSeen);
        if (!whole) {
            while (end > start && !IsLineEnd(block[end - 1])) end--;
            if (end > start && block[end - 1] == CarriageReturn) end--;  // its LF may be the next block's
            while (end > start && !IsLineEnd(block[end - 1])) end--;
        }
    }
    if (end == start) return false;
    run.Bytes = block + start;
    run.Count = (uint16_t)(end - start);
    run.LineEnded = true;
    file.Next = end;
    return true;
}

void SkipRestOfText(TextFile& file) {
    RequireOpen(file, "ReadTextLine");
    SkipLineTail(file);
    while (HaveByte(file)) file.Next = file.Count;
}

// A line of the block, from `at` to its LF (or the block's end), is in normal form
// when the byte before that LF is a CR (the block before ended in it, for an LF
// first in the block) and no other CR is in it (but a last byte of the block).
NormalText TakeNormalText(TextFile& file, TextRun& run) {
    RequireOpen(file, "ReadTextLine");
    if (file.TailPending) return NormalText::NotNormal;
    bool crBefore = file.LineFeedDue && file.Next == file.Count;  // the last run ended in a CR
    file.LineFeedDue = false;  // its LF, if it comes first in the next block, goes with the run
    if (!HaveByte(file)) return NormalText::End;
    const uint8_t* block = file.Block;
    uint16_t start = file.Next, count = file.Count;
    if (crBefore && block[0] != LineFeed) return NormalText::NotNormal;
    for (uint16_t at = start; at < count;) {
        const void* lf = __builtin_memchr(block + at, LineFeed, (uint16_t)(count - at));
        uint16_t end = lf ? (uint16_t)((const uint8_t*)lf - block) : count;
        uint16_t crs = (uint16_t)(lf ? (end > 0 ? end - 1 : 0) : count - 1);  // where a CR may stand
        bool normal = !lf || (end > 0 ? block[end - 1] == CarriageReturn : crBefore);
        if (normal && at < crs && __builtin_memchr(block + at, CarriageReturn, (uint16_t)(crs - at))) normal = false;
        if (!normal) {
            if (crBefore) {  // the LF first, which the CR sent wants
                run.Bytes = block;
                run.Count = 1;
                run.LineEnded = true;
                file.Next = 1;
                return NormalText::Run;
            }
            return NormalText::NotNormal;
        }
        at = (uint16_t)(end + 1);
    }
    run.Bytes = block + start;
    run.Count = (uint16_t)(count - start);
    run.LineEnded = block[count - 1] == LineFeed;
    file.Next = count;
    if (block[count - 1] == CarriageReturn && !file.CtrlZSeen) file.LineFeedDue = true;
    return NormalText::Run;
}

void DigestTextBefore(const TextFile& file, Digest& digest) {
    digest = file.TakenBefore;
    AddToDigest(digest, file.Block, file.Next);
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
        uint16_t left = (uint16_t)(file.Count - file.Next);
        uint16_t run = (uint16_t)(InlineLineEnd(file, file.Next) - file.Next);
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
