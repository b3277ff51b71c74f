// fot_image.cpp: the six .FOT images, composed from one layout and a table of
// per-font values. Every field is written by a little-endian helper; the comment
// beside it gives its file offset.
#include "windows/fot_image.h"

#include "changes/safe_write.h"
#include "model/catalogue.h"

static const uint8_t DosStub[14] = {0x0E, 0x1F, 0xBA, 0x0E, 0x00, 0xB4, 0x09,
                                    0xCD, 0x21, 0xB8, 0x01, 0x4C, 0xCD, 0x21};

static void PutByte(FotImage& image, uint16_t offset, uint8_t value) { image.Bytes[offset] = value; }

static void PutWord(FotImage& image, uint16_t offset, uint16_t value) {
    image.Bytes[offset] = (uint8_t)value;
    image.Bytes[offset + 1] = (uint8_t)(value >> 8);
}

static void PutLong(FotImage& image, uint16_t offset, uint32_t value) {
    PutWord(image, offset, (uint16_t)value);
    PutWord(image, (uint16_t)(offset + 2), (uint16_t)(value >> 16));
}

// Stores the letters without length or terminator; returns the offset after them.
static uint16_t PutLetters(FotImage& image, uint16_t offset, const char* letters) {
    while (*letters) image.Bytes[offset++] = (uint8_t)*letters++;
    return offset;
}

static void PutDosPart(FotImage& image) {
    PutLetters(image, 0x000, "MZ");      // 0x000 signature
    PutWord(image, 0x002, 1);            // 0x002 bytes in the last 512-byte page
    PutWord(image, 0x004, 2);            // 0x004 pages: a 513-byte DOS image
    PutWord(image, 0x006, 0);            // 0x006 relocations
    PutWord(image, 0x008, 4);            // 0x008 header paragraphs (64 bytes)
    PutWord(image, 0x00A, 0x000F);       // 0x00A minimum extra paragraphs
    PutWord(image, 0x00C, 0xFFFF);       // 0x00C maximum extra paragraphs
    PutWord(image, 0x010, 0xB8);         // 0x010 initial SP (SS, IP, CS are 0)
    PutWord(image, 0x018, 0x40);         // 0x018 relocation table offset
    PutLong(image, 0x03C, 0x80);         // 0x03C file offset of the NE header
    for (uint16_t i = 0; i < sizeof DosStub; i++)
        PutByte(image, (uint16_t)(0x040 + i), DosStub[i]);  // 0x040 stub program
    PutLetters(image, 0x04E, "This is a TrueType font, not a program.");  // 0x04E
    PutByte(image, 0x075, 0x0D);         // 0x075 CR CR LF "$": end of the DOS text
    PutByte(image, 0x076, 0x0D);
    PutByte(image, 0x077, 0x0A);
    PutByte(image, 0x078, '$');
    PutLetters(image, 0x07A, "Pomur");   // 0x07A signature word
    PutByte(image, 0x200, 0xC3);         // 0x200 last byte of the DOS program image
}

static void PutNeHeader(FotImage& image, uint16_t l, uint16_t f) {
    PutLetters(image, 0x080, "NE");      // 0x080 signature
    PutByte(image, 0x082, 5);            // 0x082 linker version
    PutByte(image, 0x083, 16);           // 0x083 linker revision
    PutWord(image, 0x084, (uint16_t)(0x80 + 2 * l));   // 0x084 entry table, NE-relative
    PutWord(image, 0x086, 2);            // 0x086 entry table length
    PutWord(image, 0x08C, 0x8000);       // 0x08C module flags: library module
    PutWord(image, 0x0A0, (uint16_t)(f + 12));          // 0x0A0 non-resident names size
    PutWord(image, 0x0A2, 0x40);         // 0x0A2 segment table (empty), NE-relative
    PutWord(image, 0x0A4, 0x40);         // 0x0A4 resource table, NE-relative
    PutWord(image, 0x0A6, 0x74);         // 0x0A6 resident name table, NE-relative
    PutWord(image, 0x0A8, (uint16_t)(0x7A + l));        // 0x0A8 module references (empty)
    PutWord(image, 0x0AA, (uint16_t)(0x7A + l));        // 0x0AA imported names
    PutLong(image, 0x0AC, (uint32_t)(0x104 + 2 * l));   // 0x0AC non-resident names, file offset
    PutWord(image, 0x0B2, 4);            // 0x0B2 alignment shift: 16-byte units
    PutWord(image, 0x0B4, 2);            // 0x0B4 resource segments
    PutByte(image, 0x0B6, 2);            // 0x0B6 target system: Windows
    PutWord(image, 0x0BE, 0x0300);       // 0x0BE expected Windows version 3.0
}

static void PutResourceTable(FotImage& image, uint16_t fontDirectoryUnits) {
    PutWord(image, 0x0C0, 4);            // 0x0C0 alignment shift
    PutWord(image, 0x0C2, 0x8007);       // 0x0C2 type 7: font directory
    PutWord(image, 0x0C4, 1);            // 0x0C4 one resource of this type
    PutWord(image, 0x0CA, 0x48);         // 0x0CA data at 0x48 units: file offset 0x480
    PutWord(image, 0x0CC, fontDirectoryUnits);  // 0x0CC data length in 16-byte units
    PutWord(image, 0x0CE, 0x0C50);       // 0x0CE resource flags
    PutWord(image, 0x0D0, 0x2C);         // 0x0D0 name: "FONTDIR" at 0x0C0 + 0x2C
    PutWord(image, 0x0D6, 0x80CC);       // 0x0D6 type 204: the TrueType file path
    PutWord(image, 0x0D8, 1);            // 0x0D8 one resource of this type
    PutWord(image, 0x0DE, 0x40);         // 0x0DE data at 0x40 units: file offset 0x400
    PutWord(image, 0x0E0, 8);            // 0x0E0 data length: 128 bytes
    PutWord(image, 0x0E2, 0x0C50);       // 0x0E2 resource flags
    PutWord(image, 0x0E4, 0x8001);       // 0x0E4 integer id 1
    PutWord(image, 0x0EA, 0);            // 0x0EA end of the resource types
    PutByte(image, 0x0EC, 7);            // 0x0EC length of the name that follows
    PutLetters(image, 0x0ED, "FONTDIR");
}

static void PutNameTables(FotImage& image, const FontEntry& font, uint16_t l, uint16_t f) {
    PutByte(image, 0x0F4, (uint8_t)l);                       // 0x0F4 resident names: length
    PutLetters(image, 0x0F5, font.FileBase);                 // 0x0F5 module name, ordinal 0
    PutByte(image, (uint16_t)(0x0FA + l), (uint8_t)(l + 5)); // 0x0FA+L imported name length
    uint16_t at = PutLetters(image, (uint16_t)(0x0FB + l), font.FileBase);
    PutLetters(image, at, ".TTF");                           // 0x0FB+L TrueType file name
    PutByte(image, (uint16_t)(0x104 + 2 * l), (uint8_t)(f + 12));  // 0x104+2L description length
    at = PutLetters(image, (uint16_t)(0x105 + 2 * l), "FONTRES:");
    PutLetters(image, at, font.Face);                        // 0x105+2L module description
}

static void PutFontDirectory(FotImage& image, const FontEntry& entry) {
    const FotMetrics& font = entry.Fot;
    PutWord(image, 0x480, 1);            // 0x480 fonts in the directory
    PutWord(image, 0x482, 0);            // 0x482 font ordinal
    PutWord(image, 0x484, 0x0200);       // 0x484 dfVersion
    PutLong(image, 0x486, 149);          // 0x486 dfSize
    uint16_t at = PutLetters(image, 0x48A, "Windows! Windows! Windows!");  // 0x48A notice
    static const uint8_t AfterNotice[5] = {0x00, 0x10, 0x03, 0x01, 0x01};
    for (uint16_t i = 0; i < sizeof AfterNotice; i++) PutByte(image, (uint16_t)(at + i), AfterNotice[i]);
    PutWord(image, 0x4C6, 0x4003);       // 0x4C6 dfType
    PutWord(image, 0x4C8, font.Points);  // 0x4C8 dfPoints
    PutWord(image, 0x4CA, 72);           // 0x4CA dfVertRes
    PutWord(image, 0x4CC, 72);           // 0x4CC dfHorizRes
    PutWord(image, 0x4CE, font.Ascent);  // 0x4CE dfAscent
    PutWord(image, 0x4D0, font.InternalLeading);  // 0x4D0 dfInternalLeading
    PutWord(image, 0x4D2, font.ExternalLeading);  // 0x4D2 dfExternalLeading
    PutWord(image, 0x4D7, 400);          // 0x4D7 dfWeight: normal (italic etc. 0)
    PutWord(image, 0x4DC, font.PixHeight);        // 0x4DC dfPixHeight (charset, width 0)
    PutByte(image, 0x4DE, font.PitchAndFamily);   // 0x4DE dfPitchAndFamily
    PutWord(image, 0x4DF, font.AvgWidth);         // 0x4DF dfAvgWidth
    PutWord(image, 0x4E1, font.MaxWidth);         // 0x4E1 dfMaxWidth
    PutByte(image, 0x4E3, 30);           // 0x4E3 dfFirstChar
    PutByte(image, 0x4E4, 255);          // 0x4E4 dfLastChar
    PutByte(image, 0x4E5, 1);            // 0x4E5 dfDefaultChar: character 31
    PutByte(image, 0x4E6, 2);            // 0x4E6 dfBreakChar: character 32
    PutLong(image, 0x4ED, 118);          // 0x4ED dfFace: face name at 0x480 + 118
    PutLong(image, 0x4F1, font.Reserved);  // 0x4F1 dfReserved
    // 0x4F5 empty device name; 0x4F6 face, full and style names, each zero-ended.
    at = (uint16_t)(PutLetters(image, 0x4F6, entry.Face) + 1);
    at = (uint16_t)(PutLetters(image, at, entry.Face) + 1);
    PutLetters(image, at, font.StyleName);
}

void BuildFotImage(int16_t index, FotImage& image) {
    if (index < 1 || index > CatalogueRoom) return;
    const FontEntry& font = FontCatalogue[index];
    uint16_t l = CharsLength(font.FileBase), f = CharsLength(font.Face),
             s = CharsLength(font.Fot.StyleName);
    image.Length = (int16_t)(0x509 + 2 * f + s);
    // Every byte but the path slot's starts as zero (the image ends past the slot).
    const uint16_t afterSlot = FotPathSlot + FotPathSlotSize;
    __builtin_memset(image.Bytes, 0, FotPathSlot);
    __builtin_memset(image.Bytes + afterSlot, 0, (uint16_t)(image.Length - afterSlot));
    PutDosPart(image);
    PutNeHeader(image, l, f);
    // The directory runs from 0x480 through the style name's zero byte.
    PutResourceTable(image, (uint16_t)((121 + 2 * f + s + 15) / 16));
    PutNameTables(image, font, l, f);
    PutFontDirectory(image, font);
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
