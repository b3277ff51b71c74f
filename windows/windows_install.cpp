// windows_install.cpp: font copies, .FOT files and the rewrite of WIN.INI.
#include "windows/windows_install.h"

#include "changes/file_copy.h"
#include "changes/held_break.h"
#include "changes/ini_rewrite.h"
#include "changes/new_directory.h"
#include "changes/text_writer.h"
#include "model/catalogue.h"
#include "model/run_state.h"
#include "platform/platform.h"
#include "text/console.h"
#include "text/ini_section.h"
#include "text/text_file.h"
#include "windows/font_directory.h"
#include "windows/fot_image.h"

// The .FOT image is built in a text block: none is open while the fonts are
// copied but the one the safe write takes.
static_assert(sizeof(FotImage) <= TextBlockSize, "a .FOT image fits in a text block");
static const char FotImageOwner = 0;

// FontDirectory + "\" + the font's FileBase + extension.
static ShortText FontFile(int16_t row, const char* extension) {
    return FontFileIn(FontDirectory, row, extension);
}

// The font directory is made unless it is there as a directory already; anything
// else in its way ends the run before a font is copied.
static void MakeFontDirectory() {
    if (!MakeDirectoryUnlessThere(FontDirectory, "MakeFontDirectory")) return;
    WriteChars("Created:  ");
    WriteText(FontDirectory);
    WriteChars("  ");
}

// Each font's .TTF copy and .FOT file, both read back as written, before the
// next font (and before WIN.INI names any of them).
static void CopyFontsAndWriteResources() {
    int16_t due = 0, copied = 0;
    for (int16_t row = 1; row <= FontCount; row++)
        if (FontCatalogue[row].Found) due++;
    NoteFontsCopied(0, due, FontDirectory);
    FotImage& image = *(FotImage*)TakeTextBlock(&FotImageOwner, "WriteFotFile");
    for (int16_t row = 1; row <= FontCount; row++) {
        if (!FontCatalogue[row].Found) continue;
        ShortText source = TextOf(FontCatalogue[row].FileBase);
        AppendChars(source, ".TTF");
        ShortText target = FontFile(row, ".TTF");
        WriteChars("Copying  ");
        WriteText(source);
        WriteChars(" to  ");
        WriteText(target);
        EndLine();
        CopyFile(source, target, FontCatalogue[row].ListedSize);
        BuildFotImage(row, image);
        PutTtfName(image, target);
        WriteFotFile(image, FontFile(row, ".FOT"));
        NoteFontsCopied(++copied, due, FontDirectory);
        StopHereOnBreak();
    }
    ReleaseTextBlock(&FotImageOwner);
}

// The new [fonts] entries and one empty line, at the end of a [fonts] section.
static void WriteNewEntries(SafeFile& winIni) {
    WriteChars("Installing fonts .. ");
    for (int16_t row = 1; row <= FontCount; row++) {
        if (!FontCatalogue[row].Found) continue;
        WriteTextLine(winIni, FontsEntry(row, FontDirectory));
    }
    WriteTextLine(winIni, TextOf(""));
}

// Copies the backup into the new WIN.INI: lines outside [fonts] unchanged; inside
// [fonts] empty lines dropped and the new entries added before the line that
// ends the section (the first that, without leading spaces, begins with "[").
static void RewriteWinIni(TextFile& saved, SafeFile& winIni) {
    bool inFontsSection = false, fontsSectionSeen = false;
    ShortText line;
    while (!TextAtEnd(saved)) {
        ReadTextLine(saved, line);
        if (inFontsSection && OpensSection(line)) {
            WriteNewEntries(winIni);
            inFontsSection = false;
        }
        if (IsSectionHeader(line, "fonts")) inFontsSection = fontsSectionSeen = true;
        if (inFontsSection && line.Length == 0) continue;
        CopyLineWhole(saved, line, winIni);
    }
    if (inFontsSection) WriteNewEntries(winIni);
    // A WIN.INI without [fonts] gets one, so the fonts really are registered.
    if (!fontsSectionSeen) {
        WriteTextLine(winIni, TextOf(""));
        WriteTextLine(winIni, TextOf("[fonts]"));
        WriteNewEntries(winIni);
    }
}

void InstallFontsInWindows() {
    SavedFile saved;
    SaveIniFile(saved, WinIniPath, WinIniBackupName);
    FindFontDirectory();
    MakeFontDirectory();
    WriteLine("Copying  .TTF files and creating  .FOT files");
    CopyFontsAndWriteResources();
    RewriteIniFile(saved, RewriteWinIni);
}
