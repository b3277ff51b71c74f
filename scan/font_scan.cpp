// font_scan.cpp: directory search, quicksort by name and the listing.
#include "scan/font_scan.h"

#include "model/catalogue.h"
#include "platform/platform.h"
#include "text/console.h"
#include "text/file_location.h"
#include "text/run_error.h"

ShortText ScanPattern;
FoundFile* FoundFiles[FoundFilesRoom];
int16_t FoundFileCount;

// The extension of the files looked for.
static const char ScanExtension[] = "ttf";

// Ordinary, read-only and archived files and directories; not hidden or system
// files, nor the volume label.
const uint8_t ScanAttributeMask = DosAttrReadOnly | DosAttrDirectory | DosAttrArchive;

// Hebrew texts as CP862 bytes in visual order. "מחפש את: ": searching for.
static const char SearchingForText[] = " :\x9A\x80 \x99\x94\x87\x8E";
// "לא קיים אף קובץ מתאים." and 42 spaces: no matching file exists.
static const char NoFileText[] =
    "                                          "
    ".\x8D\x89\x80\x9A\x8E \x95\x81\x85\x97 \x93\x80 \x8D\x89\x89\x97 \x80\x8C";

static ShortText Truncated(ShortText text, uint8_t limit) {
    if (text.Length > limit) text.Length = limit;
    return text;
}

void BuildScanPattern() {
    char current[DosNameCapacity];
    DosCurrentDirectory(current);
    ShortText path = UpperText(TextOf(current));
    if (path.Length == 0 || path.Chars[path.Length - 1] != '\\') AppendChar(path, '\\');
    path = Truncated(path, ScanPatternLimit);
    // Directory up to the last "\", then name and extension, each with a default.
    int16_t lastSlash = LastPosition(path, '\\');
    ShortText directory = Truncated(SubText(path, 1, lastSlash), 67);
    ShortText name = SubText(path, (int16_t)(lastSlash + 1), path.Length);
    ShortText extension = TextOf("");
    if (int16_t dot = FirstPosition(name, '.')) {
        extension = SubText(name, dot, name.Length);
        name.Length = (uint8_t)(dot - 1);
    }
    name = Truncated(name, 8);
    extension = Truncated(extension, 4);
    if (name.Length == 0) name = TextOf("*");
    if (extension.Length == 0) {
        extension = TextOf(".");
        AppendChars(extension, ScanExtension);
        extension = Truncated(extension, 4);
    }
    ScanPattern = directory;
    AppendText(ScanPattern, name);
    AppendText(ScanPattern, extension);
    ScanPattern = Truncated(ScanPattern, ScanPatternLimit);
}

void ScanFontFiles() {
    FoundFileCount = 0;
    DosFoundEntry entry;
    uint16_t error = DosFindFirst(AsDosName(ScanPattern).Chars, ScanAttributeMask, &entry);
    while (error == 0 && FoundFileCount < FoundFilesRoom) {
        uint8_t length = 0;
        while (length < FoundNameRoom && entry.Name[length] != 0) length++;
        FoundFile* record = (FoundFile*)DosAllocate((uint16_t)(10 + length));
        if (!record) RunTimeError(ErrorOutOfMemory, "ScanFontFiles");
        record->Attr = entry.Attr;
        record->Time = entry.Time;
        record->Size = entry.Size;
        record->NameLength = length;
        for (uint8_t i = 0; i < length; i++) record->Name[i] = (uint8_t)entry.Name[i];
        FoundFiles[FoundFileCount++] = record;
        error = DosFindNext(&entry);
    }
    // A search that fails (a read error in the directory) is no empty directory:
    // the run would install fewer fonts, or another pair, and say nothing.
    if (error != 0 && !SaysAbsent(error)) RunTimeError(error, "ScanFontFiles");
}

bool NameBefore(const FoundFile& a, const FoundFile& b) {
    uint8_t shorter = a.NameLength < b.NameLength ? a.NameLength : b.NameLength;
    for (uint8_t i = 0; i < shorter; i++)
        if (a.Name[i] != b.Name[i]) return a.Name[i] < b.Name[i];
    return a.NameLength < b.NameLength;
}

void SortRange(int16_t l, int16_t r) {
    int16_t i = l, j = r;
    const FoundFile* pivot = FoundFiles[(l + r) / 2];
    do {
        while (NameBefore(*FoundFiles[i], *pivot)) i++;
        while (NameBefore(*pivot, *FoundFiles[j])) j--;
        if (i <= j) {
            FoundFile* swap = FoundFiles[i];
            FoundFiles[i] = FoundFiles[j];
            FoundFiles[j] = swap;
            i++;
            j--;
        }
    } while (i <= j);
    if (l < j) SortRange(l, j);
    if (i < r) SortRange(i, r);
}

void SortFontFiles() {
    if (FoundFileCount > 0) SortRange(0, (int16_t)(FoundFileCount - 1));
}

// One line of the listing: the base name right-aligned in 8 columns, the dot, the
// extension left-aligned in 3, then the display name of a catalogue font. The
// line is built in one text straight from the record (at most 8 + 1 + 3 bytes of
// name and 5 of arrow, so no byte of it is cut).
static void ListFoundFile(const FoundFile& file) {
    if (file.Attr & DosAttrDirectory) return;
    uint8_t dot = 0;
    while (dot < file.NameLength && file.Name[dot] != '.') dot++;
    ShortText base;
    base.Length = dot < 8 ? dot : 8;
    __builtin_memcpy(base.Chars, file.Name, base.Length);
    uint8_t extensionLength = dot < file.NameLength ? (uint8_t)(file.NameLength - dot - 1) : 0;
    if (extensionLength > 3) extensionLength = 3;
    ShortText line;
    uint8_t* out = line.Chars;
    __builtin_memset(out, ' ', 8 - base.Length);
    out += 8 - base.Length;
    __builtin_memcpy(out, base.Chars, base.Length);
    out += base.Length;
    *out++ = '.';
    __builtin_memcpy(out, file.Name + dot + 1, extensionLength);
    out += extensionLength;
    __builtin_memset(out, ' ', 3 - extensionLength);
    out += 3 - extensionLength;
    __builtin_memcpy(out, " ==> ", 5);
    line.Length = (uint8_t)(out + 5 - line.Chars);
    int16_t row = FindFontByBase(base);
    if (row > 0) {
        AppendText(line, DisplayName(row));
        FontCatalogue[row].Found = true;
        FontCatalogue[row].ListedSize = file.Size;
    }
    WriteText(line);
    EndLine();
    if (row == 0) {
        ShortText name;
        name.Length = file.NameLength;
        __builtin_memcpy(name.Chars, file.Name, name.Length);
        WriteErrorLine("", name, " is not one of the six fonts of this program: it is left alone");
    }
}

void ListFontFiles() {
    WriteRightAligned(ScanPattern, 55);
    WriteChars(SearchingForText);
    EndLine();
    EndLine();
    if (FoundFileCount == 0) {
        WriteChars(NoFileText);
        EndLine();
        return;
    }
    for (int16_t i = 0; i < FoundFileCount; i++) ListFoundFile(*FoundFiles[i]);
}
