// font_scan.cpp: directory search, quicksort by name and the listing.
#include "scan/font_scan.h"

#include "model/catalogue.h"
#include "platform/platform.h"
#include "text/console.h"
#include "text/run_error.h"

ShortText ScanExtension;
ShortText ScanPattern;
FoundFile* FoundFiles[FoundFilesRoom];
int16_t FoundFileCount;
FoundFileOrder FoundFilesOrder;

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
    FoundFilesOrder = NameBefore;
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
        AppendText(extension, ScanExtension);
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
        while (FoundFilesOrder(*FoundFiles[i], *pivot)) i++;
        while (FoundFilesOrder(*pivot, *FoundFiles[j])) j--;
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

static void ListFoundFile(const FoundFile& file) {
    ShortText name;
    name.Length = file.NameLength;
    for (uint8_t i = 0; i < file.NameLength; i++) name.Chars[i] = file.Name[i];
    ShortText base = name, extension = TextOf("");
    if (int16_t dot = FirstPosition(name, '.')) {
        base.Length = (uint8_t)(dot - 1);
        extension = SubText(name, (int16_t)(dot + 1), name.Length);
    }
    base = Truncated(base, 8);
    extension = Truncated(extension, 3);
    if (file.Attr & DosAttrDirectory) return;
    int16_t row = FindFontByBase(base);
    ShortText line = Spaces((int16_t)(8 - base.Length));
    AppendText(line, base);
    AppendChar(line, '.');
    AppendText(line, extension);
    AppendText(line, Spaces((int16_t)(3 - extension.Length)));
    AppendChars(line, " ==> ");
    if (row > 0) {
        AppendText(line, FontCatalogue[row].DisplayName);
        FontCatalogue[row].Found = true;
    }
    WriteText(line);
    EndLine();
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
