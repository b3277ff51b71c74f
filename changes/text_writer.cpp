// text_writer.cpp: lines onto a file being written safely.
#include "changes/text_writer.h"

void WriteTextPiece(SafeFile& file, const ShortText& text) {
    WriteSafeBytes(file, text.Chars, text.Length);
}

static const uint8_t LineEnd[2] = {13, 10};

void EndTextLine(SafeFile& file) { WriteSafeBytes(file, LineEnd, 2); }

void WriteTextLine(SafeFile& file, const ShortText& text) {
    WriteTextPiece(file, text);
    EndTextLine(file);
}

void CopyLineTail(TextFile& from, SafeFile& to) {
    TextRun run;
    while (from.TailPending && TakeTextRun(from, run)) WriteSafeBytes(to, run.Bytes, run.Count);
    from.TailPending = false;
}

// A line followed by a CR LF where it lies (ReadTextLine puts one there) is
// written with it at once: the same bytes, in one write.
void CopyLineWhole(TextFile& from, const ShortText& line, SafeFile& to) {
    uint8_t length = line.Length;
    if (!from.TailPending && length <= ShortTextCapacity - 2 && line.Chars[length] == 13 &&
        line.Chars[length + 1] == 10) {
        WriteSafeBytes(to, line.Chars, (uint16_t)(length + 2));
        return;
    }
    WriteTextPiece(to, line);
    if (from.TailPending) CopyLineTail(from, to);
    EndTextLine(to);
}

// Bytes to the file, and into `sent` when given.
static void Send(SafeFile& to, const uint8_t* bytes, uint16_t count, Digest* sent) {
    if (sent) AddToDigest(*sent, bytes, count);
    WriteSafeBytes(to, bytes, count);
}

// Lines that lie whole in the block are copied with CR LF for their line ends into
// the file's room, many at a time; the rest (a line that runs on into the next
// block, or does not fit) a run at a time, with a new line end. (Text in normal
// form before the first line that is not went as it lies: CopyInNormalForm.)
void CopyLinesToEnd(TextFile& from, SafeFile& to, Digest* sent) {
    bool lineOpen = false;  // bytes of a line are written, its line end is not
    TextRun run;
    for (;;) {
        if (!lineOpen) {
            uint16_t room;
            uint8_t* into = SafeBytesRoom(to, &room);
            if (uint16_t copied = CopyWholeLines(from, into, room)) {
                if (sent) AddToDigest(*sent, into, copied);
                PutSafeBytesMade(to, copied);
                continue;
            }
        }
        if (!TakeTextRun(from, run)) break;
        Send(to, run.Bytes, run.Count, sent);
        if (run.Count > 0) lineOpen = true;
        if (!run.LineEnded) continue;  // the block ended inside a line
        Send(to, LineEnd, 2, sent);
        lineOpen = false;
    }
    if (lineOpen) Send(to, LineEnd, 2, sent);
}

void CopyLinesBefore(TextFile& from, uint8_t mark, SafeFile& to) {
    TextRun run;
    while (TakeLinesBefore(from, mark, run)) WriteSafeBytes(to, run.Bytes, run.Count);
}

void CopyBytesAfterText(TextFile& from, SafeFile& to, Digest* sent) {
    TextRun run;
    while (TakeBytesAfterText(from, run)) Send(to, run.Bytes, run.Count, sent);
}
