// text_file.cpp: buffered line reading and writing over DOS file handles.
#include "text/text_file.h"

#include "platform/platform.h"
#include "text/run_error.h"

const int16_t EndOfText = -1;
const uint8_t CarriageReturn = 13, LineFeed = 10, CtrlZ = 26;

static void RequireOpen(const TextFile& file, bool writing, const char* place) {
    CheckPendingError();
    if (!file.IsOpen || file.Writing != writing) RunTimeError(ErrorFileNotOpen, place);
}

static void StartFile(TextFile& file, uint16_t handle, bool writing) {
    file.IsOpen = true;
    file.Writing = writing;
    file.TextOver = false;
    file.TailPending = false;
    file.Handle = handle;
    file.Next = 0;
    file.Count = 0;
}

void OpenTextForReading(TextFile& file, const ShortText& name) {
    CheckPendingError();
    uint16_t handle;
    uint16_t error = DosOpenForReading(AsDosName(name).Chars, &handle);
    if (error) RunTimeError(error, "OpenTextFile");
    StartFile(file, handle, false);
}

void CreateTextFile(TextFile& file, const ShortText& name) {
    CheckPendingError();
    uint16_t handle;
    uint16_t error = DosCreate(AsDosName(name).Chars, &handle);
    if (error) RunTimeError(error, "CreateTextFile");
    StartFile(file, handle, true);
}

static void FlushBlock(TextFile& file) {
    if (file.Next == 0) return;
    uint16_t done;
    uint16_t error = DosWrite(file.Handle, file.Block, file.Next, &done);
    if (error) RunTimeError(error, "WriteTextLine");
    if (done != file.Next) RunTimeError(ErrorDiskWrite, "WriteTextLine");
    file.Next = 0;
}

void CloseTextFile(TextFile& file) {
    RequireOpen(file, file.Writing, "CloseTextFile");
    if (file.Writing) FlushBlock(file);
    file.IsOpen = false;
    uint16_t error = DosClose(file.Handle);
    if (error) RunTimeError(error, "CloseTextFile");
}

// The next byte of the text without taking it, or EndOfText.
static int16_t PeekByte(TextFile& file) {
    if (file.TextOver) return EndOfText;
    if (file.Next == file.Count) {
        uint16_t error = DosRead(file.Handle, file.Block, TextBlockSize, &file.Count);
        if (error) RunTimeError(error, "ReadTextLine");
        file.Next = 0;
        if (file.Count == 0) {
            file.TextOver = true;
            return EndOfText;
        }
    }
    if (file.Block[file.Next] == CtrlZ) {
        file.TextOver = true;
        return EndOfText;
    }
    return file.Block[file.Next];
}

// Takes the line end that follows: a carriage return and a line feed after it.
static void TakeLineEnd(TextFile& file) {
    if (PeekByte(file) == CarriageReturn) {
        file.Next++;
        if (PeekByte(file) == LineFeed) file.Next++;
    }
}

static bool AtLineEnd(TextFile& file) {
    int16_t c = PeekByte(file);
    return c == EndOfText || c == CarriageReturn;
}

static void SkipLineTail(TextFile& file) {
    while (!AtLineEnd(file)) file.Next++;
    TakeLineEnd(file);
    file.TailPending = false;
}

bool TextAtEnd(TextFile& file) {
    RequireOpen(file, false, "ReadTextLine");
    if (file.TailPending) SkipLineTail(file);
    return PeekByte(file) == EndOfText;
}

void ReadTextLine(TextFile& file, ShortText& line) {
    RequireOpen(file, false, "ReadTextLine");
    if (file.TailPending) SkipLineTail(file);
    line.Length = 0;
    while (!AtLineEnd(file)) {
        if (line.Length == ShortTextCapacity) {
            file.TailPending = true;
            return;
        }
        line.Chars[line.Length++] = file.Block[file.Next++];
    }
    TakeLineEnd(file);
}

static void WriteByte(TextFile& file, uint8_t c) {
    if (file.Next == TextBlockSize) FlushBlock(file);
    file.Block[file.Next++] = c;
}

void CopyLineTail(TextFile& from, TextFile& to) {
    RequireOpen(to, true, "WriteTextLine");
    if (!from.TailPending) return;
    while (!AtLineEnd(from)) WriteByte(to, from.Block[from.Next++]);
    TakeLineEnd(from);
    from.TailPending = false;
}

void WriteTextPiece(TextFile& file, const ShortText& text) {
    RequireOpen(file, true, "WriteTextLine");
    for (uint8_t i = 0; i < text.Length; i++) WriteByte(file, text.Chars[i]);
}

void EndTextLine(TextFile& file) {
    RequireOpen(file, true, "WriteTextLine");
    WriteByte(file, CarriageReturn);
    WriteByte(file, LineFeed);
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
