// install_record.h: the record of what the installations put on the disk, so that
// the uninstall takes back exactly that and nothing of the user's. It is QORVAL.LST
// in the font directory, a short text file a person can read, one "Key=value" line
// for each change:
//   File=NTEXTMON.TTF,36768,1A2B3C4D     a file written into the font directory:
//                                        its size and the check of its bytes
//   Entry=Zozizire (TrueType)=C:\...     a line added to WIN.INI's [fonts]
//   Added=Font0=iso-8859-1,...           a line written into NETSCAPE.INI's [INTL]
//   Commented=;font0=iso-8859-1,...      an old [INTL] line, as the comment it became
// An installation writes it once, before the changes it names, so that after a
// stop at any point every change made is named; it carries the lines of earlier
// installations that still count. Nothing in it is trusted: a line counts only
// where it names a catalogue font's file in the font directory, the [fonts] entry
// the installer writes for a catalogue font, a pair's [INTL] line (or its comment),
// or, for a Commented line, a ";" directly followed by an entry; and the uninstall
// acts only where the disk still holds what the record says.
#ifndef QORVAL_INSTALL_RECORD_H
#define QORVAL_INSTALL_RECORD_H

#include <stdint.h>

#include "changes/safe_write.h"
#include "model/catalogue.h"
#include "model/font_directory.h"
#include "text/digest.h"
#include "text/short_text.h"
#include "text/text_file.h"

// The record's name in the font directory, and its full path there (a program-wide
// value, made anew from FontDirectory at each call).
const char RecordName[] = "QORVAL.LST";
const ShortText& RecordPath();

// A file's size and the check of its bytes (the digest's two sums, high and low
// halves), as the record keeps them: its size in decimal, the check in 32
// hexadecimal digits.
const uint8_t CheckWords = 4;
struct FileSums {
    uint32_t Size;
    uint32_t Check[CheckWords];
};
FileSums SumsOf(const Digest& digest);
bool SameSums(const FileSums& a, const FileSums& b);

// A file of the font directory as a record names it.
struct RecordedFile {
    bool Named;
    FileSums Sums;
};

// An old [INTL] entry that an installation turned into a comment, as the record
// names it: kept in the heap, in the record's order. Bit b of `SeenIn` is set when
// the comment stands in [INTL] body b (from 0), of `TakenIn` when that body holds
// an entry of the same key that stays, so the old one is not brought back there.
struct RecordedComment {
    RecordedComment* Next;
    uint32_t SeenIn, TakenIn;
    ShortText* Line;  // ";" and the entry
};

// What the record on the disk names, as far as it counts (ReadInstallRecord); in
// an installation, RecordedFiles holds instead the files this run writes into the
// font directory (Named) and their sums, set before the record is written.
extern bool RecordFound;
extern RecordedFile RecordedFiles[CatalogueRoom + 1][2];
extern bool RecordedEntries[CatalogueRoom + 1];  // the font's [fonts] entry
extern uint8_t RecordedIntlLines;                // IntlLineMark bits of the Added lines
extern RecordedComment* RecordedComments;
// Lines of the form the installer writes that the record does not name stand in
// WIN.INI or NETSCAPE.INI and stay: the record stays too, so that a later uninstall
// still tells them from the installer's (the rules without a record would take them).
extern bool UnrecordedLinesStay;

// Reads the record in FontDirectory, when there is one, into the values above.
void ReadInstallRecord();

// The recorded comment that `line` (read in an [INTL] body) is, or null.
RecordedComment* RecordedCommentOf(const ShortText& line);

// True for what an installation writes as the comment of an old entry: ";"
// directly followed by an entry (not a blank, not another comment).
bool IsCommentedEntry(const ShortText& line);

// Names the comment `line` as a recorded one (once; in the heap, at the end of the
// list). When the heap has no room for it, it is not named: it stays a comment.
void NameComment(const ShortText& line);

// Writing the record: begun through the safe write (a record that is there already
// is replaced whole, never emptied in place), with its heading line; each line;
// the lines of the record on the disk that still count and that this run does not
// write anew (the files it does not write, the entries of the fonts it does not
// add and, unless it rewrites NETSCAPE.INI, the [INTL] lines), which also sets
// RecordedIntlLines to its Added lines; then finished, read back, and in place.
SafeFile& BeginRecord();
void WriteRecordLine(SafeFile& record, const char* key, const ShortText& value);
void CarryRecordLines(SafeFile& record, bool intlRewritten);
// A File= line for each file of `files` ([row][TtfFile or FotFile]) that is Named.
void WriteFileRecordLines(SafeFile& record, const RecordedFile files[][2]);
// The File= lines of RecordedFiles and the Entry= lines of the fonts this run adds.
void WriteWindowsRecordLines(SafeFile& record);

#endif
