// text_file.h: text files read a line at a time.
//
// A line ends at a carriage return, at a line feed, or at the two together (CR
// LF). The text ends at the end of the file or at the first Ctrl-Z; the bytes from
// the Ctrl-Z on are no text, but can still be taken as they are (TakeBytesAfterText),
// so a rewrite carries them. A last line without a line end is a line; an empty
// file has no lines. A line is read into a ShortText: a longer line gives its first
// 255 bytes, and the rest of it can still be taken as runs (TakeTextRun) before the
// next read. Every failure ends the run through the run-time error routine.
// (Files are written by the layer of safe changes, changes/.)
//
// An open file holds a text block (file_blocks.h), where its lines are found in
// place, and reads through the check block while it can have it: one DOS read of
// the block's size at a time.
#ifndef QORVAL_TEXT_FILE_H
#define QORVAL_TEXT_FILE_H

#include <stdint.h>

#include "text/digest.h"
#include "text/file_blocks.h"
#include "text/short_text.h"

struct TextFile {
    bool IsOpen;
    bool TailPending;  // the last line read was longer than 255 bytes
    bool CtrlZSeen;    // the text ended at a Ctrl-Z, which is Block[Count]
    bool FileEnded;    // the file has no more bytes to give Block
    bool Started;      // a block has been read
    bool HeldWhole;    // the check block's first fill held the whole file
    bool Digesting;    // every byte read from the file goes into Taken
    bool LineFeedDue;  // a CR ended the block's text: a LF first in the next block is its
    bool Staged;       // read through the check block: Block is filled from it
    bool StageEnded;   // the check block's last fill gave less than asked: the file's end
    uint16_t Handle;
    uint16_t Next;   // next byte of Block
    uint16_t Count;  // bytes of text in Block (up to a Ctrl-Z)
    uint16_t Read;   // bytes the last read put in Block
    bool NoLfAhead;    // Block's text holds no LF after Next: lines end at a CR
    uint16_t StageAt, StageEnd;  // with Staged: the check block's bytes still to come
    uint16_t StageText;          // ...and where their first Ctrl-Z is (StageEnd: none)
    uint32_t BlockAt;  // where Block's first byte lies in the file
    uint8_t* Block;  // the text block it holds while open
    Digest Taken;    // with Digesting: the file's bytes read so far
    Digest TakenBefore;  // ...and those before Block
};

// A new run starts with every block free and no file open (a run that ended early
// may have left files open).
void ForgetTextFiles();

void OpenTextForReading(TextFile& file, const ShortText& name);
// The same, keeping the digest of every byte read from the file (Taken), so a
// later look at the file can tell whether it is still what was read.
void OpenTextForChecking(TextFile& file, const ShortText& name);
void CloseTextFile(TextFile& file);
// Reads the text file `name`, open as `file`, again from its start: without a DOS
// call when the first fill of the check block held the whole file (it still holds
// it), else closed and opened again.
void RewindTextFile(TextFile& file, const ShortText& name);

// Where the file's position lies in the file, at the start of a line: a place to
// read from again (ReturnToPosition).
__attribute__((always_inline)) inline uint32_t TextPosition(const TextFile& file) {
    return file.BlockAt + file.Next;
}
// Reads the text file `name`, open for reading (not for checking) as `file`, again
// from `at`, a place TextPosition gave: from the block in hand, or the check block
// when its first fill held the whole file; else the file is opened again and read
// up to there without a look at its lines.
void ReturnToPosition(TextFile& file, const ShortText& name, uint32_t at);

// True at the end of the text. The common case, a line in the block ahead, is
// answered here; the rest (the tail of a long line, a new block) by TextEndReached.
bool TextEndReached(TextFile& file);
__attribute__((always_inline)) inline bool TextAtEnd(TextFile& file) {
    if (file.IsOpen && !file.TailPending && file.Next < file.Count) return false;
    return TextEndReached(file);
}

// A line that ends in the text, with room after it in the ShortText, is followed
// there by a CR LF (beyond its length), one that the text's end ends by a 0: so a
// copy of the line and its line end can be one write.
void ReadTextLine(TextFile& file, ShortText& line);

// A run of the file's bytes where they lie in its block. It stays there until the
// next call on the file.
struct TextRun {
    const uint8_t* Bytes;
    uint16_t Count;
    bool LineEnded;  // the line end came after these bytes (and was taken with them)
};

// Takes the next run of the text from the file's position: the rest of a long
// line, or the next line's bytes, up to its line end or the end of the block.
// False at the end of the text.
bool TakeTextRun(TextFile& file, TextRun& run);

// At the start of a line: the lines from there that lie whole in the block, copied
// to `to` each with CR LF for its line end, as many as fit in `room` bytes. The
// bytes copied; 0 when the next line does not lie whole in the block, does not fit,
// or the text is at its end (nothing is taken then).
uint16_t CopyWholeLines(TextFile& file, uint8_t* to, uint16_t room);

// Moves on to the next line that may begin with `mark` once its leading spaces
// are passed, at its start; lines that surely do not are passed unread. True when
// there is such a line (it may still not begin with `mark`: a line that runs on
// into the next block is always one); false at the end of the text.
bool SkipToLineStarting(TextFile& file, uint8_t mark);

// At the start of a line: the lines from there that lie whole in the block, up to
// the next line that may begin with `mark` (as SkipToLineStarting finds it), as
// one run with their line ends as they are. False when the next line is such a line,
// runs on into the next block, or the text is at its end (nothing is taken then).
// A rewrite of text in normal form (every line ending in CR LF, as a backup holds
// it) copies the lines no section of its asks for as these runs.
bool TakeLinesBefore(TextFile& file, uint8_t mark, TextRun& run);

// Passes the rest of the text, its lines unread, to the end of the text.
void SkipRestOfText(TextFile& file);

// Text in normal form, as a copy in normal form holds it: every LF follows a CR and
// every CR is followed by an LF. From the file's position to its block's end (at a
// line's start, or where the last such run ended): a run of text in normal form
// (Run; its last byte may be a CR whose LF then begins the next run), or NotNormal
// (nothing is taken), or End at the end of the text.
enum class NormalText : uint8_t { Run, NotNormal, End };
NormalText TakeNormalText(TextFile& file, TextRun& run);

// A file opened for checking: the digest of its bytes before its position.
void DigestTextBefore(const TextFile& file, Digest& digest);

// At the end of the text: the file's bytes from its Ctrl-Z on, as they are, a
// block at a time. False when there are none (left).
bool TakeBytesAfterText(TextFile& file, TextRun& run);

#endif
