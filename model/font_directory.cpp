// font_directory.cpp: where the installer puts a font's files, and its entry.
#include "model/font_directory.h"

#include "model/catalogue.h"
#include "model/run_state.h"
#include "text/file_location.h"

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

ShortText FontDirectory;

void FindFontDirectory() { FontDirectory = FontDirectoryFor(WinIniPath); }

// The name of file `file` of catalogue row `row`, after the text.
static void AppendFileName(ShortText& text, int row, uint8_t file) {
    AppendChars(text, FontCatalogue[row].FileBase);
    AppendChars(text, file == TtfFile ? ".TTF" : ".FOT");
}

ShortText FontFileName(int row, uint8_t file) {
    ShortText name = EmptyText();
    AppendFileName(name, row, file);
    return name;
}

// The catalogue's file names hold no small letters: a name in any case is one of
// them when it is the same without regard to case.
int RowOfFontFile(const ShortText& name, uint8_t* file) {
    for (int row = 1; row <= FontCount; row++)
        for (*file = TtfFile; *file <= FotFile; (*file)++)
            if (SameTextFolded(name, FontFileName(row, *file))) return row;
    return 0;
}

ShortText FontFileIn(const ShortText& directory, int row, uint8_t file) {
    ShortText name = directory;
    AppendChar(name, '\\');
    AppendFileName(name, row, file);
    return name;
}

ShortText FontsEntry(int row, const ShortText& directory) {
    ShortText entry = DisplayName(row);
    AppendChar(entry, '=');
    AppendText(entry, directory);
    AppendChar(entry, '\\');
    AppendFileName(entry, row, FotFile);
    return entry;
}

// The key, which holds no "=", up to and with the "=" as it is written, the rest
// without regard to case.
int RowOfFontsEntry(const ShortText& line, const ShortText& directory) {
    for (int row = 1; row <= FontCount; row++) {
        ShortText entry = FontsEntry(row, directory);
        uint8_t key = (uint8_t)FirstPosition(entry, '=');
        if (SameTextFolded(line, entry) && __builtin_memcmp(line.Chars, entry.Chars, key) == 0) return row;
    }
    return 0;
}
