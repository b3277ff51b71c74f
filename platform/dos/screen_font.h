// screen_font.h: the program's Hebrew glyphs on the screen (private to platform/dos).
#ifndef QORVAL_DOS_SCREEN_FONT_H
#define QORVAL_DOS_SCREEN_FONT_H

// Hebrew letters in the character generator where the screen needs them
// (standard output the screen, EGA or VGA in a text mode, code page 437 or 850):
// called before the first Hebrew letter is written (once; later calls do
// nothing). They stay after the program, for its lines left on the screen.
void LoadHebrewGlyphs();

#endif
