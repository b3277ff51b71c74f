// text_writer.h: text files written a line at a time, through the safe write.
// Every line ends with a carriage return and a line feed; no Ctrl-Z is written.
#ifndef QORVAL_TEXT_WRITER_H
#define QORVAL_TEXT_WRITER_H

#include "changes/safe_write.h"
#include "text/text_file.h"

void WriteTextPiece(SafeFile& file, const ShortText& text);
void EndTextLine(SafeFile& file);
void WriteTextLine(SafeFile& file, const ShortText& text);

// Writes the rest of the line last read from `from`, when it was longer than 255
// bytes, to `to` (without a line end).
void CopyLineTail(TextFile& from, SafeFile& to);

// Writes `line`, just read from `from`, to `to` whole: its first 255 bytes, the
// rest of a longer line, and the line end.
void CopyLineWhole(TextFile& from, const ShortText& line, SafeFile& to);

// Copies the rest of the text of `from` to `to`, each line whole and ending in a
// carriage return and a line feed; `sent`, when given, takes every byte written.
void CopyLinesToEnd(TextFile& from, SafeFile& to, Digest* sent = nullptr);

// Copies the lines of `from` (text in normal form, every line ending in CR LF) up to
// the next that may begin with `mark` after its spaces, as they lie.
void CopyLinesBefore(TextFile& from, uint8_t mark, SafeFile& to);

// At the end of the text of `from`: its bytes from a Ctrl-Z on, as they are (into
// `sent` too, when given).
void CopyBytesAfterText(TextFile& from, SafeFile& to, Digest* sent = nullptr);

#endif
