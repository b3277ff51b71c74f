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

// The next .TTF or .FOT file of a Removable font that is there, from `index`
// (0 to start; it moves past the file found) into `file`; false after the last.
static bool NextFileToDelete(int16_t& index, ShortText& file) {
    while (index < FontCount * 2) {
        int16_t row = (int16_t)(index / 2 + 1);
        const char* extension = FontExtensions[index % 2];
        index++;
        if (!FontCatalogue[row].Removable) continue;
        file = FontFileIn(FontDirectory, row, extension);
        if (FileToRemove(file, "DeleteFile")) return true;
    }
    return false;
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

// True when the directory holds nothing but the files to delete: it goes too.
static bool DirectoryGoesToo() {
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

void AnnounceFileRemovals() {
    int16_t index = 0;
    ShortText file;
    while (NextFileToDelete(index, file)) {
        WriteChars("Going to delete  ");
        WriteText(file);
        EndLine();
    }
    if (!DirectoryGoesToo()) return;
    WriteChars("Going to remove  ");
    WriteText(FontDirectory);
    EndLine();
}

// Each Removable font's .TTF and .FOT that is there, deleted, with a stop point
// after each; then the directory when nothing else is left in it.
static void DeleteFontFiles() {
    bool directoryGoes = DirectoryGoesToo();
    int16_t index = 0, due = 0, deleted = 0;
    ShortText file;
    while (NextFileToDelete(index, file)) due++;
    for (index = 0; NextFileToDelete(index, file);) {
        WriteChars("Deleting  ");
        WriteText(file);
        EndLine();
        RemoveFile(file, "DeleteFile");
        NoteFilesDeleted(++deleted, due, FontDirectory);
        StopHereOnBreak();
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
