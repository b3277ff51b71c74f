// windows_uninstall.cpp: the installer's [fonts] entries and font files found,
// and taken away in that order: a file is deleted only once WIN.INI no longer
// names it.
#include "windows/windows_uninstall.h"

#include "changes/file_removal.h"
#include "changes/held_break.h"
#include "changes/ini_rewrite.h"
#include "changes/text_writer.h"
#include "model/catalogue.h"
#include "model/run_state.h"
#include "platform/platform.h"
#include "text/console.h"
#include "text/ini_section.h"
#include "windows/font_directory.h"

static const char* const FontExtensions[] = {".TTF", ".FOT"};

// The row of the installer's entry that `line` (read in a [fonts] section) is,
// or 0. A line longer than 255 bytes is no entry the installer wrote.
static int16_t RemovableRow(const TextFile& file, const ShortText& line) {
    ShortText work = line;
    if (file.TailPending || !TrimAndTestLine(work)) return 0;
    return RowOfFontsEntry(work, FontDirectory);
}

// Where [fonts] begins and ends, as the installer's rewrite has it, line by line.
static void FollowFontsSections(bool& inFonts, const ShortText& line) {
    if (inFonts && OpensSection(line)) inFonts = false;
    if (IsSectionHeader(line, "fonts")) inFonts = true;
}

void FindWindowsRemovals(TextFile& winIni) {
    FindFontDirectory();
    WriteChars("Reading your ");
    WriteText(WinIniPath);
    WriteLine(" file ..");
    bool inFonts = false;
    ShortText line;
    while (!TextAtEnd(winIni)) {
        ReadTextLine(winIni, line);
        FollowFontsSections(inFonts, line);
        int16_t row = inFonts ? RemovableRow(winIni, line) : 0;
        if (row == 0) continue;
        FontCatalogue[row].Removable = true;
        WindowsChangeDue = true;
    }
}

bool RemovalFileThere(int16_t row, const char* extension) {
    return FileToRemove(FontFileIn(FontDirectory, row, extension), "DeleteFile");
}

// True when `name` (an entry of the font directory) is a file the run deletes.
static bool IsFileToDelete(const char* name) {
    ShortText entry = TextOf(name);
    for (int16_t row = 1; row <= FontCount; row++) {
        if (!FontCatalogue[row].Removable) continue;
        for (const char* extension : FontExtensions) {
            ShortText own = TextOf(FontCatalogue[row].FileBase);
            AppendChars(own, extension);
            if (SameText(entry, own)) return true;
        }
    }
    return false;
}

bool DirectoryGoesToo() {
    ShortText pattern = FontDirectory;
    AppendChars(pattern, "\\*.*");
    const uint8_t everything = DosAttrHidden | DosAttrSystem | DosAttrDirectory;
    DosFoundEntry entry;
    uint16_t error = DosFindFirst(AsDosName(pattern).Chars, everything, &entry);
    for (; error == 0; error = DosFindNext(&entry)) {
        if (entry.Name[0] == '.') continue;  // "." and ".."
        if ((entry.Attr & DosAttrDirectory) || !IsFileToDelete(entry.Name)) return false;
    }
    return error == DosErrorNoMoreFiles;
}

// The lines of WIN.INI without the installer's entries: every other line, blank
// and comment lines of [fonts] among them, as it was.
static void DropInstallersEntries(TextFile& saved, SafeFile& winIni) {
    WriteChars("Removing fonts .. ");
    bool inFonts = false;
    ShortText line;
    while (!TextAtEnd(saved)) {
        ReadTextLine(saved, line);
        FollowFontsSections(inFonts, line);
        if (inFonts && RemovableRow(saved, line) > 0) continue;
        CopyLineWhole(saved, line, winIni);
    }
}

// How many .TTF and .FOT files of the Removable fonts are there.
static int16_t FilesThere() {
    int16_t there = 0;
    for (int16_t row = 1; row <= FontCount; row++) {
        if (!FontCatalogue[row].Removable) continue;
        for (const char* extension : FontExtensions)
            if (RemovalFileThere(row, extension)) there++;
    }
    return there;
}

// Each Removable font's .TTF and .FOT that is there, deleted, with a stop point
// after each; then the directory when nothing else is left in it.
static void DeleteFontFiles() {
    bool directoryGoes = DirectoryGoesToo();
    int16_t due = FilesThere(), deleted = 0;
    for (int16_t row = 1; row <= FontCount; row++) {
        if (!FontCatalogue[row].Removable) continue;
        for (const char* extension : FontExtensions) {
            if (!RemovalFileThere(row, extension)) continue;
            ShortText file = FontFileIn(FontDirectory, row, extension);
            WriteChars("Deleting  ");
            WriteText(file);
            EndLine();
            RemoveFile(file, "DeleteFile");
            NoteFilesDeleted(++deleted, due, FontDirectory);
            StopHereOnBreak();
        }
    }
    if (!directoryGoes || !RemoveDirectoryWhenEmpty(FontDirectory, "RemoveDirectory")) return;
    WriteChars("Removed:  ");
    WriteText(FontDirectory);
    EndLine();
    NoteRemoved(FontDirectory);
    StopHereOnBreak();
}

void RemoveFontsFromWindows(const SavedFile& saved) {
    RewriteIniFile(saved, DropInstallersEntries);
    DeleteFontFiles();
}
