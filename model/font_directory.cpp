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

ShortText FontFileName(int16_t row, uint8_t file) {
    ShortText name = TextOf(FontCatalogue[row].FileBase);
    AppendChars(name, file == TtfFile ? ".TTF" : ".FOT");
    return name;
}

int16_t RowOfFontFile(const ShortText& name, uint8_t* file) {
    ShortText upper = UpperText(name);
    for (int16_t row = 1; row <= FontCount; row++)
        for (*file = TtfFile; *file <= FotFile; (*file)++)
            if (SameText(upper, FontFileName(row, *file))) return row;
    return 0;
}

ShortText FontFileIn(const ShortText& directory, int16_t row, uint8_t file) {
    ShortText name = directory;
    AppendChar(name, '\\');
    AppendText(name, FontFileName(row, file));
    return name;
}

ShortText FontsEntry(int16_t row, const ShortText& directory) {
    ShortText entry = DisplayName(row);
    AppendChar(entry, '=');
    AppendText(entry, FontFileIn(directory, row, FotFile));
    return entry;
}

int16_t RowOfFontsEntry(const ShortText& line, const ShortText& directory) {
    int16_t equals = FirstPosition(line, '=');
    if (equals == 0) return 0;
    ShortText key = SubText(line, 1, (int16_t)(equals - 1));
    for (int16_t row = 1; row <= FontCount; row++) {
        if (!SameText(key, DisplayName(row))) continue;
        ShortText value = SubText(line, (int16_t)(equals + 1), line.Length);
        return SameText(UpperText(value), UpperText(FontFileIn(directory, row, FotFile))) ? row : 0;
    }
    return 0;
}
