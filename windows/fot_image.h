// fot_image.h: the Windows 3.x font resource file (.FOT) of a catalogue font: a
// module without code whose FONTDIR resource describes the font and whose type-204
// resource holds the full path of its TrueType file.
#ifndef QORVAL_FOT_IMAGE_H
#define QORVAL_FOT_IMAGE_H

#include <stdint.h>

#include "text/short_text.h"

const uint16_t FotImageSize = 2048;
const uint16_t FotPathSlot = 0x400;      // 128 bytes: the TrueType file's path
const uint16_t FotPathSlotSize = 128;

// The bytes of one .FOT file and how many of them the file holds.
struct FotImage {
    uint8_t Bytes[FotImageSize];
    int Length;
};

// Fills file offsets 0 to Length - 1 with the fixed content of catalogue row
// `index` (1 to 6), the path slot aside, and sets Length. Any other index
// changes nothing.
void BuildFotImage(int index, FotImage& image);

// Puts the path (at most 127 characters; a longer one is cut) in the path slot,
// zero bytes after it up to the slot's end. No byte outside the slot changes.
void PutTtfName(FotImage& image, const ShortText& name);

// Writes the image's Length bytes as the file `path` by the safe write (a .FOT
// that is there already is replaced, a new one written under its own name), read
// back before it counts. A failure ends the run at once, the file not left behind.
void WriteFotFile(const FotImage& image, const ShortText& path);

#endif
