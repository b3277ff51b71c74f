// text_file.h: text files read and written a line at a time.
//
// Reading: a line ends at a carriage return, and a line feed right after it
// belongs to the line end; a lone line feed is an ordinary byte. The text ends at
// the end of the file or at the first Ctrl-Z. A last line without a line end is
// a line; an empty file has no lines. A line is read into a ShortText: a longer
// line gives its first 255 bytes, and its tail can still be copied whole with
// CopyLineTail before the next read.
// Writing: every line ends with a carriage return and a line feed; no Ctrl-Z.
// Closing a written file commits it (DosCommit) first.
// Every failure ends the run through the run-time error routine.
#ifndef QORVAL_TEXT_FILE_H
#define QORVAL_TEXT_FILE_H

#include <stdint.h>

#include "text/short_text.h"
#include "text/write_check.h"

const uint16_t TextBlockSize = 512;

struct TextFile {
    bool IsOpen;
    bool Writing;
    bool TextOver;     // end of file or Ctrl-Z reached
    bool TailPending;  // the last line read was longer than 255 bytes
    uint16_t Handle;
    uint16_t Next;   // reading: next byte of Block; writing: bytes held
    uint16_t Count;  // reading: bytes in Block
    WriteDigest Written;  // writing: every byte handed to DOS, for the read-back check
    uint8_t Block[TextBlockSize];
};

void OpenTextForReading(TextFile& file, const ShortText& name);
void CreateTextFile(TextFile& file, const ShortText& name);
void CloseTextFile(TextFile& file);

bool TextAtEnd(TextFile& file);
void ReadTextLine(TextFile& file, ShortText& line);
// Writes the rest of the line last read from `from`, when it was longer than 255
// bytes, to `to` (without a line end).
void CopyLineTail(TextFile& from, TextFile& to);

// Writes `line`, just read from `from`, to `to` whole: its first 255 bytes, the
// rest of a longer line, and the line end.
void CopyLineWhole(TextFile& from, const ShortText& line, TextFile& to);

void WriteTextPiece(TextFile& file, const ShortText& text);
void EndTextLine(TextFile& file);
void WriteTextLine(TextFile& file, const ShortText& text);

#endif
