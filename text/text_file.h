// text_file.h: text files read a line at a time.
//
// A line ends at a carriage return, and a line feed right after it belongs to the
// line end; a lone line feed is an ordinary byte. The text ends at the end of the
// file or at the first Ctrl-Z. A last line without a line end is a line; an empty
// file has no lines. A line is read into a ShortText: a longer line gives its
// first 255 bytes, and the rest of it can still be taken as runs (TakeTextRun)
// before the next read. Every failure ends the run through the run-time error
// routine. (Files are written by the layer of safe changes, changes/.)
//
// An open file holds one of TextBlockCount blocks shared by all text files read at
// once; opening one more is DOS's error 4, too many open files.
#ifndef QORVAL_TEXT_FILE_H
#define QORVAL_TEXT_FILE_H

#include <stdint.h>

#include "text/short_text.h"

const uint16_t TextBlockSize = 2048;
const uint16_t TextBlockCount = 2;

struct TextFile {
    bool IsOpen;
    bool TextOver;     // end of file or Ctrl-Z reached
    bool TailPending;  // the last line read was longer than 255 bytes
    bool FileEnded;    // no more blocks: the last read filled less than the block or
                       // held a Ctrl-Z (the block then ends before it)
    uint16_t Handle;
    uint16_t Next;       // next byte of Block
    uint16_t Count;      // bytes in Block
    uint16_t HeldWhole;  // the text's length when its first read held it all
    uint8_t* Block;      // the shared block it holds while open
};

// A new run starts with every block free (a run that ended early may have left
// files open).
void ForgetTextFiles();

void OpenTextForReading(TextFile& file, const ShortText& name);
void CloseTextFile(TextFile& file);
// Reads the text file `name`, open as `file`, again from its start: without a DOS
// call when its first read held the whole text (the block still holds it), else
// closed and opened again.
void RewindTextFile(TextFile& file, const ShortText& name);

bool TextAtEnd(TextFile& file);
void ReadTextLine(TextFile& file, ShortText& line);

// A run of the text where it lies in the file's block: bytes up to a line end or
// to the end of the block.
struct TextRun {
    const uint8_t* Bytes;
    uint16_t Count;
    bool LineEnded;  // the line end came after these bytes (and was taken with them)
};

// Takes the next run of the text from the file's position: the rest of a long
// line, or the next line's bytes, up to its line end or the end of the block.
// False at the end of the text.
bool TakeTextRun(TextFile& file, TextRun& run);

#endif
