// screen_font.cpp: Hebrew letters on an EGA or VGA text screen whose code page has
// accented Latin letters at 80h-9Ah (437, 850): the program's own glyphs are loaded
// into the character generator before its first Hebrew letter reaches the screen.
// They stay when the program ends, so that its Hebrew left on the screen can still
// be read at the prompt; the next video mode set brings the ROM's glyphs back.
#include "platform/dos/screen_font.h"

#include "platform/dos/dos_calls.h"
#include "platform/dos/hebrew_glyphs.h"
#include "platform/dos/system.h"

static bool Asked;  // LoadHebrewGlyphs has looked at the screen already

// The registers of a video BIOS call (INT 10h); ES:BP travel in `segment` and
// `offset`, both ways.
struct VideoRegisters {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, segment = 0, offset = 0;
};

static void CallVideo(VideoRegisters& r) {
    asm volatile("pushw %%es\n\tpushl %%ebp\n\tmovw %%si, %%es\n\tmovw %%di, %%bp\n\t"
                 "int $0x10\n\tmovw %%es, %%si\n\tmovw %%bp, %%di\n\tpopl %%ebp\n\tpopw %%es"
                 : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.segment), "+D"(r.offset)
                 :
                 : "memory");
}

// Function 1110h: the glyphs of `count` letters from code `first`, `height` lines
// each, from `lines` in the program's data into font block 0; the CRTC follows the
// height.
static void LoadLetters(uint8_t first, uint8_t count, const uint8_t* lines, uint8_t height) {
    uint16_t dataSegment;
    asm("movw %%ds, %0" : "=r"(dataSegment));
    VideoRegisters r = {.ax = 0x1110, .bx = (uint16_t)(height << 8), .cx = count, .dx = first,
                        .segment = dataSegment, .offset = Near(lines)};
    CallVideo(r);
}

static bool EgaOrVga() {
    VideoRegisters vga = {.ax = 0x1A00};  // VGA: the display combination code
    CallVideo(vga);
    if ((vga.ax & 0xFF) == 0x1A) return (vga.bx & 0xFF) == 7 || (vga.bx & 0xFF) == 8;
    VideoRegisters ega = {.ax = 0x1200, .bx = 0x0010};  // EGA information; others leave BL
    CallVideo(ega);
    return (ega.bx & 0xFF) != 0x10;
}

static bool TextMode() {
    VideoRegisters r = {.ax = 0x0F00};
    CallVideo(r);
    uint8_t mode = (uint8_t)(r.ax & 0x7F);
    return mode <= 3 || mode == 7;
}

// The code page DOS has active (function 6601h), 0 when DOS does not tell.
static uint16_t ActiveCodePage() {
    DosRegisters r = {.ax = 0x6601};
    return CallDos(r) ? 0 : r.bx;
}

void LoadHebrewGlyphs() {
    if (Asked) return;
    Asked = true;
    if (!OutputIsScreen) return;
    uint16_t codePage = ActiveCodePage();
    if (codePage != 437 && codePage != 850) return;
    if (!EgaOrVga() || !TextMode()) return;
    uint8_t height = PeekFar(0x40, 0x85);  // the BIOS's character height
    if (height != 16 && height != 14 && height != 8) return;
    // 16 lines: the table as it is, in one call; 14 or 8: each letter made from it
    // and loaded on its own, so that the stack holds the lines of one letter.
    if (height == 16) {
        LoadLetters(HebrewFirstCode, HebrewLetterCount, HebrewGlyphTable16(), height);
        return;
    }
    uint8_t lines[14];
    for (uint8_t letter = 0; letter < HebrewLetterCount; letter++) {
        HebrewGlyphLines(letter, height, lines);
        LoadLetters((uint8_t)(HebrewFirstCode + letter), 1, lines, height);
    }
}
