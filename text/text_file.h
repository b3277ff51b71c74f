// text_file.h: text files read and written a line at a time.
//
// Reading: a line ends at a carriage return, and a line feed right after it
// belongs to the line end; a lone line feed is an ordinary byte. The text ends at
// the end of the file or at the first Ctrl-Z. A last line without a line end is
// a line; an empty file has no lines. A line is read into a ShortText: a longer
// line gives its first 255 bytes, and its tail can still be copied whole with
// CopyLineTail before the next read.
// Writing: every line ends with a carriage return and a line feed; no Ctrl-Z.
// Closing a written file commits it (DosCommit) first, where the close alone does not.
// Every failure ends the run through the run-time error routine.
//
// An open file holds one of TextBlockCount blocks shared by all text files (the
// installer has at most three open at once); opening one more is DOS's error 4,
// too many open files.
#ifndef QORVAL_TEXT_FILE_H
#define QORVAL_TEXT_FILE_H

#include <stdint.h>

#include "text/short_text.h"
#include "text/write_check.h"

const uint16_t TextBlockSize = 2048;
const uint16_t TextBlockCount = 3;

struct TextFile {
    bool IsOpen;
    bool Writing;
    bool TextOver;     // end of file or Ctrl-Z reached
    bool TailPending;  // the last line read was longer than 255 bytes
    bool FileEnded;    // reading: no more blocks: the last read filled less than the block
                       // or held a Ctrl-Z (the block then ends before it)
    uint16_t Handle;
    uint16_t Next;   // reading: next byte of Block; writing: bytes held
    uint16_t Count;  // reading: bytes in Block
    uint16_t HeldWhole;  // reading: the text's length when its first read held it all
    uint8_t* Block;  // the shared block it holds while open
    WriteDigest Written;  // writing: every byte handed to DOS, for the read-back check
};

void OpenTextForReading(TextFile& file, const ShortText& name);
void CreateTextFile(TextFile& file, const ShortText& name);
void CloseTextFile(TextFile& file);
// Reads the text file `name`, open for reading as `file`, again from its start:
// without a DOS call when its first read held the whole text (the block still
// holds it), else closed and opened again.
void RewindTextFile(TextFile& file, const ShortText& name);

bool TextAtEnd(TextFile& file);
void ReadTextLine(TextFile& file, ShortText& line);
// Writes the rest of the line last read from `from`, when it was longer than 255
// bytes, to `to` (without a line end).
void CopyLineTail(TextFile& from, TextFile& to);

// Writes `line`, just read from `from`, to `to` whole: its first 255 bytes, the
// rest of a longer line, and the line end.
void CopyLineWhole(TextFile& from, const ShortText& line, TextFile& to);

// Copies every line still to be read from `from` to `to`, each whole and ending in
// a carriage return and a line feed: what reading the lines one by one and writing
// each with CopyLineWhole gives, with the bytes moved as runs straight from block
// to block.
void CopyLinesToEnd(TextFile& from, TextFile& to);

void WriteTextPiece(TextFile& file, const ShortText& text);
void EndTextLine(TextFile& file);
void WriteTextLine(TextFile& file, const ShortText& text);

#endif
