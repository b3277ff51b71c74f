// font_scan.h: the TrueType files of the working directory: found, sorted by
// name and listed, with the catalogue fonts among them marked as found.
#ifndef QORVAL_FONT_SCAN_H
#define QORVAL_FONT_SCAN_H

#include <stdint.h>

#include "text/short_text.h"

const int FoundFilesRoom = 512;
const uint8_t FoundNameRoom = 12;
const uint8_t ScanPatternLimit = 79;

// One directory entry as the search reported it: what the listing needs of it.
// Each record is allocated on its own and sized to its name: 5 bytes of fixed
// fields, the length byte, then the name's characters.
struct __attribute__((packed)) FoundFile {
    uint8_t Attr;
    uint32_t Size;
    uint8_t NameLength;
    uint8_t Name[FoundNameRoom];
};

extern ShortText ScanPattern;  // e.g. C:\FONTS\*.ttf
extern FoundFile* FoundFiles[FoundFilesRoom];
extern int FoundFileCount;

void BuildScanPattern();
void ScanFontFiles();
void SortFontFiles();
void SortRange(int l, int r);
bool NameBefore(const FoundFile& a, const FoundFile& b);
void ListFontFiles();

#endif
