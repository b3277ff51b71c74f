// windows_install.cpp: font copies, .FOT files and the rewrite of WIN.INI.
#include "windows/windows_install.h"

#include "model/catalogue.h"
#include "model/run_state.h"
#include "platform/platform.h"
#include "text/backup_copy.h"
#include "text/console.h"
#include "text/file_replace.h"
#include "text/file_location.h"
#include "text/ini_section.h"
#include "windows/fot_image.h"

static FotImage Image;
static TextFile Backup;
static ShortText FontDirectory;

static bool IsFullPath(const ShortText& path) {
    uint8_t drive = (uint8_t)(path.Chars[0] & ~0x20);
    return path.Length >= 3 && drive >= 'A' && drive <= 'Z' && path.Chars[1] == ':' &&
           path.Chars[2] == '\\';
}

ShortText FontDirectoryFor(const ShortText& winIniPath) {
    ShortText directory = winIniPath;
    if (!IsFullPath(directory)) directory = ResolveExisting(winIniPath);
    CutFromLast(directory, '\\');
    AppendChars(directory, "\\WEBFONTS");
    return directory;
}

// FontDirectory + "\" + the font's FileBase + extension.
static ShortText FontFile(int16_t row, const char* extension) {
    ShortText name = FontDirectory;
    AppendChar(name, '\\');
    AppendText(name, FontCatalogue[row].FileBase);
    AppendChars(name, extension);
    return name;
}

static void MakeFontDirectory() {
    if (DosMakeDirectory(AsDosName(FontDirectory).Chars) != 0) return;  // most often it exists already
    WriteChars("Created:  ");
    WriteText(FontDirectory);
    WriteChars("  ");
}

static void CopyFontsAndWriteResources() {
    for (int16_t row = 1; row <= FontCount; row++) {
        if (!FontCatalogue[row].Found) continue;
        ShortText source = FontCatalogue[row].FileBase;
        AppendChars(source, ".TTF");
        ShortText target = FontFile(row, ".TTF");
        WriteChars("Copying  ");
        WriteText(source);
        WriteChars(" to  ");
        WriteText(target);
        EndLine();
        CopyFile(source, target);
        BuildFotImage(row, Image);
        PutTtfName(Image, target);
        WriteFotFile(Image, FontFile(row, ".FOT"));
    }
}

// The new [fonts] entries and one empty line, at the end of a [fonts] section.
static void WriteNewEntries() {
    WriteChars("Installing fonts .. ");
    for (int16_t row = 1; row <= FontCount; row++) {
        if (!FontCatalogue[row].Found) continue;
        ShortText entry = FontCatalogue[row].DisplayName;
        AppendChar(entry, '=');
        AppendText(entry, FontFile(row, ".FOT"));
        WriteTextLine(WinIniFile, entry);
    }
    WriteTextLine(WinIniFile, TextOf(""));
}

// Copies the backup into the new WIN.INI: lines outside [fonts] unchanged; inside
// [fonts] empty lines dropped and the new entries added before the line that
// ends the section (the first that, without leading spaces, begins with "[").
static void RewriteWinIni() {
    bool inFontsSection = false, fontsSectionSeen = false;
    ShortText line, work;
    while (!TextAtEnd(Backup)) {
        ReadTextLine(Backup, line);
        work = line;
        if (inFontsSection && TrimAndTestLine(work) && work.Chars[0] == '[') {
            WriteNewEntries();
            inFontsSection = false;
        }
        if (IsSectionHeader(line, "fonts")) inFontsSection = fontsSectionSeen = true;
        if (inFontsSection && work.Length == 0) continue;
        CopyLineWhole(Backup, line, WinIniFile);
    }
    if (inFontsSection) WriteNewEntries();
    // A WIN.INI without [fonts] gets one, so the fonts really are registered.
    if (!fontsSectionSeen) {
        WriteTextLine(WinIniFile, TextOf(""));
        WriteTextLine(WinIniFile, TextOf("[fonts]"));
        WriteNewEntries();
    }
}

void InstallFontsInWindows() {
    CloseTextFile(WinIniFile);
    ShortText backupName = NextBackupName(WinIniPath);
    CopyTextFile(WinIniPath, backupName);
    FontDirectory = FontDirectoryFor(WinIniPath);
    MakeFontDirectory();
    WriteLine("Copying  .TTF files and creating  .FOT files");
    CopyFontsAndWriteResources();
    WriteChars("Rewriting ");
    WriteText(WinIniPath);
    WriteChars(" .. ");
    OpenTextForReading(Backup, backupName);
    BeginRewrite(WinIniFile, WinIniPath);
    RewriteWinIni();
    FinishRewrite(WinIniFile, WinIniPath);
    CloseTextFile(Backup);
    WriteLine("Done");
}
