// windows_install.cpp: font copies, .FOT files and the rewrite of WIN.INI.
#include "windows/windows_install.h"

#include "changes/file_copy.h"
#include "changes/held_break.h"
#include "changes/ini_rewrite.h"
#include "changes/new_directory.h"
#include "changes/read_back.h"
#include "changes/safe_check.h"
#include "changes/text_writer.h"
#include "model/catalogue.h"
#include "model/font_directory.h"
#include "model/install_record.h"
#include "model/run_state.h"
#include "platform/platform.h"
#include "text/console.h"
#include "text/run_error.h"
#include "text/text_file.h"
#include "windows/fot_image.h"
#include "windows/win_ini_fonts.h"

// The .FOT image is built in a text block: none is open while the fonts are
// copied but the one the safe write takes.
static_assert(sizeof(FotImage) <= TextBlockSize, "a .FOT image fits in a text block");
static const char FotImageOwner = 0;

// The font's file in FontDirectory.
static ShortText FontFile(int16_t row, uint8_t file) { return FontFileIn(FontDirectory, row, file); }

// The .TTF file a Found font is copied from: its name in the working directory.
static ShortText SourceOf(int16_t row) { return FontFileName(row, TtfFile); }

// The font directory is made unless it is there as a directory already; anything
// else in its way ends the run before a file is put in it.
bool MakeFontDirectory() {
    if (!MakeDirectoryUnlessThere(FontDirectory, "MakeFontDirectory")) return false;
    WriteChars("Created:  ");
    WriteText(FontDirectory);
    return true;
}

static SavedFile WinIniSaved;

void SaveWinIni() { SaveIniFile(WinIniSaved, WinIniPath, WinIniBackupName); }

void CheckWindowsChanges() {
    CheckSafeFile(WinIniPath, SafeWriteRule::ReplaceExisting);
    for (int16_t row = 1; row <= FontCount; row++) {
        if (!FontCatalogue[row].Found) continue;
        CheckSafeFile(FontFile(row, TtfFile), SafeWriteRule::InPlaceWhenNew);
        CheckSafeFile(FontFile(row, FotFile), SafeWriteRule::InPlaceWhenNew);
    }
}

FileSums FotFileSums(int16_t row, const ShortText& ttfPath, uint32_t most) {
    FotImage& image = *(FotImage*)TakeTextBlock(&FotImageOwner, "WriteFotFile");
    BuildFotImage(row, image);
    PutTtfName(image, ttfPath);
    Digest digest;
    StartDigest(digest);
    AddToDigest(digest, image.Bytes, (uint16_t)(most < (uint32_t)image.Length ? most : image.Length));
    ReleaseTextBlock(&FotImageOwner);
    return SumsOf(digest);
}

void PlanFontFiles() {
    __builtin_memset(RecordedFiles, 0, sizeof RecordedFiles);
    Digest digest;
    for (int16_t row = 1; row <= FontCount; row++) {
        if (!FontCatalogue[row].Found) continue;
        ShortText source = SourceOf(row), target = FontFile(row, TtfFile);
        if (!IsSameFile(source, target)) {  // a font already in the font directory is not copied
            uint16_t error = DigestFile(AsDosName(source).Chars, digest);
            if (error) RunTimeError(error, "CopyFile");
            // Shorter than its listing: a copy would be cut short too.
            if (digest.Length != FontCatalogue[row].ListedSize) RunTimeError(DosErrorDiskRead, "CopyFile");
            RecordedFiles[row][TtfFile] = {true, SumsOf(digest)};
        }
        RecordedFiles[row][FotFile] = {true, FotFileSums(row, target, FotImageSize)};
    }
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
        ShortText source = SourceOf(row);
        ShortText target = FontFile(row, TtfFile);
        WriteChars("Copying  ");
        WriteText(source);
        WriteChars(" to  ");
        WriteText(target);
        EndLine();
        CopyFile(source, target, FontCatalogue[row].ListedSize);
        BuildFotImage(row, image);
        PutTtfName(image, target);
        WriteFotFile(image, FontFile(row, FotFile));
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
// Outside [fonts] only a header can change that, so the lines up to the next that
// may be one are copied as they lie (the backup's lines all end in CR LF).
static void RewriteWinIni(TextFile& saved, SafeFile& winIni) {
    SectionWalk walk;
    StartSectionWalk(walk, false);
    bool fontsSectionSeen = false;
    ShortText line;
    for (;;) {
        if (!walk.BodyNext) CopyLinesBefore(saved, '[', winIni);
        if (!ReadFontsLine(saved, walk, line)) break;
        if (walk.Ended) WriteNewEntries(winIni);
        if (walk.Begins) fontsSectionSeen = true;
        if (walk.InBody && line.Length == 0) continue;
        CopyLineWhole(saved, line, winIni);
    }
    if (walk.BodyNext) WriteNewEntries(winIni);
    // A WIN.INI without [fonts] gets one, so the fonts really are registered.
    if (!fontsSectionSeen) {
        WriteTextLine(winIni, TextOf(""));
        WriteTextLine(winIni, TextOf("[fonts]"));
        WriteNewEntries(winIni);
    }
}

void InstallFontsInWindows() {
    WriteLine("Copying  .TTF files and creating  .FOT files");
    CopyFontsAndWriteResources();
    RewriteIniFile(WinIniSaved, RewriteWinIni);
}
