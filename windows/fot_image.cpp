// fot_image.cpp: the six .FOT images, composed from one layout: the fields every
// .FOT holds alike, as a table, and the few that follow the font. Every field is
// a little-endian word; the comment beside it gives its file offset.
#include "windows/fot_image.h"

#include "changes/safe_write.h"
#include "model/catalogue.h"

// A word of the image and its file offset.
struct FotField {
    uint16_t Offset, Value;
};

// The fields of every .FOT, in file order: each writes its high byte too, so a
// byte field stands as a word whose high byte is the zero the image starts with.
static const FotField FixedFields[] = {
    // The DOS part: a 513-byte program that says what the file is.
    {0x000, 0x5A4D},  // 0x000 signature "MZ"
    {0x002, 1},       // 0x002 bytes in the last 512-byte page
    {0x004, 2},       // 0x004 pages: a 513-byte DOS image
    {0x008, 4},       // 0x008 header paragraphs (64 bytes); relocations 0
    {0x00A, 0x000F},  // 0x00A minimum extra paragraphs
    {0x00C, 0xFFFF},  // 0x00C maximum extra paragraphs
    {0x010, 0xB8},    // 0x010 initial SP (SS, IP, CS are 0)
    {0x018, 0x40},    // 0x018 relocation table offset
    {0x03C, 0x80},    // 0x03C file offset of the NE header (a long)
    {0x040, 0x1F0E},  // 0x040 stub program: push cs, pop ds,
    {0x042, 0x0EBA},  //       mov dx,000Eh,
    {0x044, 0xB400},
    {0x046, 0xCD09},  //       mov ah,09h, int 21h (the text at 0x04E),
    {0x048, 0xB821},
    {0x04A, 0x4C01},  //       mov ax,4C01h,
    {0x04C, 0x21CD},  //       int 21h
    {0x200, 0xC3},    // 0x200 last byte of the DOS program image
    // The NE header of a library module without code.
    {0x080, 0x454E},  // 0x080 signature "NE"
    {0x082, 0x1005},  // 0x082 linker version 5, revision 16
    {0x086, 2},       // 0x086 entry table length
    {0x08C, 0x8000},  // 0x08C module flags: library module
    {0x0A2, 0x40},    // 0x0A2 segment table (empty), NE-relative
    {0x0A4, 0x40},    // 0x0A4 resource table, NE-relative
    {0x0A6, 0x74},    // 0x0A6 resident name table, NE-relative
    {0x0B2, 4},       // 0x0B2 alignment shift: 16-byte units
    {0x0B4, 2},       // 0x0B4 resource segments
    {0x0B6, 2},       // 0x0B6 target system: Windows
    {0x0BE, 0x0300},  // 0x0BE expected Windows version 3.0
    // The resource table.
    {0x0C0, 4},       // 0x0C0 alignment shift
    {0x0C2, 0x8007},  // 0x0C2 type 7: font directory
    {0x0C4, 1},       // 0x0C4 one resource of this type
    {0x0CA, 0x48},    // 0x0CA data at 0x48 units: file offset 0x480
    {0x0CE, 0x0C50},  // 0x0CE resource flags (0x0CC: the length, the font's)
    {0x0D0, 0x2C},    // 0x0D0 name: "FONTDIR" at 0x0C0 + 0x2C
    {0x0D6, 0x80CC},  // 0x0D6 type 204: the TrueType file path
    {0x0D8, 1},       // 0x0D8 one resource of this type
    {0x0DE, 0x40},    // 0x0DE data at 0x40 units: file offset 0x400
    {0x0E0, 8},       // 0x0E0 data length: 128 bytes
    {0x0E2, 0x0C50},  // 0x0E2 resource flags
    {0x0E4, 0x8001},  // 0x0E4 integer id 1 (0x0EA: 0, the end of the types)
    {0x0EC, 7},       // 0x0EC length of the name that follows ("FONTDIR")
    // The font directory: one font.
    {0x480, 1},       // 0x480 fonts in the directory (0x482: its ordinal, 0)
    {0x484, 0x0200},  // 0x484 dfVersion
    {0x486, 149},     // 0x486 dfSize (a long)
    {0x4A5, 0x0310},  // 0x4A4 after the notice's zero: 10h 03h 01h 01h
    {0x4A7, 0x0101},
    {0x4C6, 0x4003},  // 0x4C6 dfType
    {0x4CA, 72},      // 0x4CA dfVertRes
    {0x4CC, 72},      // 0x4CC dfHorizRes
    {0x4D7, 400},     // 0x4D7 dfWeight: normal (italic etc. 0)
    {0x4E3, 0xFF1E},  // 0x4E3 dfFirstChar 30, dfLastChar 255
    {0x4E5, 0x0201},  // 0x4E5 dfDefaultChar: character 31, dfBreakChar: character 32
    {0x4ED, 118},     // 0x4ED dfFace: face name at 0x480 + 118 (a long)
};

// The texts every .FOT holds: each at its file offset, without length or terminator.
struct FotLetters {
    uint16_t Offset;
    const char* Letters;
};
static const FotLetters FixedLetters[] = {
    {0x04E, "This is a TrueType font, not a program.\r\r\n$"},  // 0x04E the stub's text
    {0x07A, "Pomur"},                                            // 0x07A signature word
    {0x0ED, "FONTDIR"},                                          // 0x0ED the type's name
    {0x48A, "Windows! Windows! Windows!"},                       // 0x48A notice
};

static void PutWord(FotImage& image, uint16_t offset, uint16_t value) {
    image.Bytes[offset] = (uint8_t)value;
    image.Bytes[offset + 1] = (uint8_t)(value >> 8);
}

// Stores the letters without length or terminator; returns the offset after them.
static uint16_t PutLetters(FotImage& image, uint16_t offset, const char* letters) {
    while (*letters) image.Bytes[offset++] = (uint8_t)*letters++;
    return offset;
}

// The fields that follow the font: its names' lengths move the name tables, and
// the font directory holds its metrics and names.
static void PutFontFields(FotImage& image, const FontEntry& font, uint16_t l, uint16_t f, uint16_t s) {
    PutWord(image, 0x084, (uint16_t)(0x80 + 2 * l));   // 0x084 entry table, NE-relative
    PutWord(image, 0x0A0, (uint16_t)(f + 12));         // 0x0A0 non-resident names size
    PutWord(image, 0x0A8, (uint16_t)(0x7A + l));       // 0x0A8 module references (empty)
    PutWord(image, 0x0AA, (uint16_t)(0x7A + l));       // 0x0AA imported names
    PutWord(image, 0x0AC, (uint16_t)(0x104 + 2 * l));  // 0x0AC non-resident names, file offset (a long)
    // The directory runs from 0x480 through the style name's zero byte.
    PutWord(image, 0x0CC, (uint16_t)((121 + 2 * f + s + 15) / 16));  // 0x0CC its length in 16-byte units
    PutWord(image, 0x0F4, l);                          // 0x0F4 resident names: length
    PutLetters(image, 0x0F5, font.FileBase);           // 0x0F5 module name, ordinal 0
    PutWord(image, (uint16_t)(0x0FA + l), (uint16_t)(l + 5));  // 0x0FA+L imported name length
    PutLetters(image, PutLetters(image, (uint16_t)(0x0FB + l), font.FileBase), ".TTF");  // 0x0FB+L TrueType file name
    PutWord(image, (uint16_t)(0x104 + 2 * l), (uint16_t)(f + 12));  // 0x104+2L description length
    PutLetters(image, PutLetters(image, (uint16_t)(0x105 + 2 * l), "FONTRES:"), font.Face);  // 0x105+2L module description
    const FotMetrics& metrics = font.Fot;
    PutWord(image, 0x4C8, metrics.Points);           // 0x4C8 dfPoints
    PutWord(image, 0x4CE, metrics.Ascent);           // 0x4CE dfAscent
    PutWord(image, 0x4D0, metrics.InternalLeading);  // 0x4D0 dfInternalLeading
    PutWord(image, 0x4D2, metrics.ExternalLeading);  // 0x4D2 dfExternalLeading
    PutWord(image, 0x4DC, metrics.PixHeight);        // 0x4DC dfPixHeight (charset, width 0)
    PutWord(image, 0x4DE, metrics.PitchAndFamily);   // 0x4DE dfPitchAndFamily
    PutWord(image, 0x4DF, metrics.AvgWidth);         // 0x4DF dfAvgWidth
    PutWord(image, 0x4E1, metrics.MaxWidth);         // 0x4E1 dfMaxWidth
    PutWord(image, 0x4F1, metrics.Reserved);         // 0x4F1 dfReserved (a long)
    // 0x4F5 empty device name; 0x4F6 face, full and style names, each zero-ended.
    uint16_t at = (uint16_t)(PutLetters(image, 0x4F6, font.Face) + 1);
    at = (uint16_t)(PutLetters(image, at, font.Face) + 1);
    PutLetters(image, at, metrics.StyleName);
}

void BuildFotImage(int index, FotImage& image) {
    if (index < 1 || index > CatalogueRoom) return;
    const FontEntry& font = FontCatalogue[index];
    uint16_t l = CharsLength(font.FileBase), f = CharsLength(font.Face), s = CharsLength(font.Fot.StyleName);
    image.Length = 0x509 + 2 * f + s;
    // Every byte but the path slot's starts as zero (the image ends past the slot).
    const uint16_t afterSlot = FotPathSlot + FotPathSlotSize;
    __builtin_memset(image.Bytes, 0, FotPathSlot);
    __builtin_memset(image.Bytes + afterSlot, 0, (uint16_t)(image.Length - afterSlot));
    for (const FotField& field : FixedFields) PutWord(image, field.Offset, field.Value);
    for (const FotLetters& text : FixedLetters) PutLetters(image, text.Offset, text.Letters);
    PutFontFields(image, font, l, f, s);
}

void PutTtfName(FotImage& image, const ShortText& name) {
    uint16_t n = name.Length < FotPathSlotSize - 1 ? name.Length : FotPathSlotSize - 1;
    for (uint16_t i = 0; i < FotPathSlotSize; i++)
        image.Bytes[FotPathSlot + i] = i < n ? name.Chars[i] : 0;
}

void WriteFotFile(const FotImage& image, const ShortText& path) {
    SafeFile& file = BeginSafeFile(path, SafeWriteRule::InPlaceWhenNew, "WriteFotFile", "WriteFotFile");
    if (image.Length > 0) WriteSafeBytes(file, image.Bytes, (uint16_t)image.Length);
    FinishSafeFile(file);
}
