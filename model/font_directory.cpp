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

ShortText FontFileIn(const ShortText& directory, int16_t row, const char* extension) {
    ShortText name = directory;
    AppendChar(name, '\\');
    AppendChars(name, FontCatalogue[row].FileBase);
    AppendChars(name, extension);
    return name;
}

ShortText FontsEntry(int16_t row, const ShortText& directory) {
    ShortText entry = DisplayName(row);
    AppendChar(entry, '=');
    AppendText(entry, FontFileIn(directory, row, ".FOT"));
    return entry;
}

int16_t RowOfFontsEntry(const ShortText& line, const ShortText& directory) {
    int16_t equals = FirstPosition(line, '=');
    if (equals == 0) return 0;
    ShortText key = SubText(line, 1, (int16_t)(equals - 1));
    for (int16_t row = 1; row <= FontCount; row++) {
        if (!SameText(key, DisplayName(row))) continue;
        ShortText value = SubText(line, (int16_t)(equals + 1), line.Length);
        return SameText(UpperText(value), UpperText(FontFileIn(directory, row, ".FOT"))) ? row : 0;
    }
    return 0;
}
