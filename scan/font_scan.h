// font_scan.h: the TrueType files of the working directory: found, sorted by
// name and listed, with the catalogue fonts among them marked as found.
#ifndef QORVAL_FONT_SCAN_H
#define QORVAL_FONT_SCAN_H

#include <stdint.h>

#include "text/short_text.h"

const int FoundFilesRoom = 512;
const uint8_t FoundNameRoom = 12;
const uint8_t ScanPatternLimit = 79;

// A FoundFile's Row for a directory, which the listing passes over.
const uint8_t FoundDirectory = 0xFF;

// One directory entry as the search reported it: what the listing needs of it.
// Row is the catalogue row of a font's file, 0 for any other file, or
// FoundDirectory. The name is padded with NULs (a name of 12 bytes has none), so
// that names in the order of their padded bytes are in plain text order. The size
// of a catalogue font's file goes into the catalogue as the search reports it.
struct __attribute__((packed)) FoundFile {
    uint8_t Row;
    uint8_t Name[FoundNameRoom];
};

extern ShortText ScanPattern;  // e.g. C:\FONTS\*.ttf
// The listing's records: FoundFileCount of them in ListingRoom.
extern FoundFile* FoundFiles;
extern int FoundFileCount;

// The room of FoundFilesRoom records, taken from the heap at the first call and
// the same from then on: a run lists once, and the uninstall, which does not list,
// takes the heap for records of its own. No room is the runtime error 203.
FoundFile* ListingRoom();

void BuildScanPattern();
void ScanFontFiles();
void SortFontFiles();
void SortRange(int l, int r);
bool NameBefore(const FoundFile& a, const FoundFile& b);
void ListFontFiles();

#endif
