// font_scan.cpp: directory search, quicksort by name and the listing.
#include "scan/font_scan.h"

#include "model/catalogue.h"
#include "platform/platform.h"
#include "text/console.h"
#include "text/file_location.h"
#include "text/run_error.h"

ShortText ScanPattern;
FoundFile* FoundFiles;
int FoundFileCount;

// Ordinary, read-only and archived files and directories; not hidden or system
// files, nor the volume label.
const uint8_t ScanAttributeMask = DosAttrReadOnly | DosAttrDirectory | DosAttrArchive;

// Hebrew texts as CP862 bytes in visual order. "מחפש את: ": searching for.
static const char SearchingForText[] = " :\x9A\x80 \x99\x94\x87\x8E";
// "לא קיים אף קובץ מתאים." and 42 spaces: no matching file exists.
static const char NoFileText[] =
    "                                          "
    ".\x8D\x89\x80\x9A\x8E \x95\x81\x85\x97 \x93\x80 \x8D\x89\x89\x97 \x80\x8C";

// `count` of the bytes at `bytes`, at most `limit` of them, or `otherwise` when
// there are none.
static void AppendPart(ShortText& text, const uint8_t* bytes, uint8_t count, uint8_t limit, const char* otherwise) {
    if (count == 0) AppendChars(text, otherwise);
    for (uint8_t i = 0; i < count && i < limit; i++) AppendChar(text, bytes[i]);
}

// The current directory with a "\" at its end (cut at 79 characters): its
// directory up to the last "\" (at most 67 characters), then the name and the
// extension of what follows (at most 8 and 4 characters, the extension from its
// first "."), each with its default.
void BuildScanPattern() {
    char current[DosNameCapacity];
    DosCurrentDirectory(current);
    ShortText path = TextOf(current);
    FoldText(path);
    if (path.Length == 0 || path.Chars[path.Length - 1] != '\\') AppendChar(path, '\\');
    if (path.Length > ScanPatternLimit) path.Length = ScanPatternLimit;
    uint8_t lastSlash = (uint8_t)LastPosition(path, '\\');
    ScanPattern = path;
    ScanPattern.Length = lastSlash < 67 ? lastSlash : 67;
    const uint8_t* name = path.Chars + lastSlash;
    uint8_t length = (uint8_t)(path.Length - lastSlash), nameLength = 0;
    while (nameLength < length && name[nameLength] != '.') nameLength++;
    AppendPart(ScanPattern, name, nameLength, 8, "*");
    AppendPart(ScanPattern, name + nameLength, (uint8_t)(length - nameLength), 4, ".ttf");
}

FoundFile* ListingRoom() {
    static FoundFile* room;
    if (!room) room = (FoundFile*)DosAllocate((uint16_t)(sizeof(FoundFile) * FoundFilesRoom));
    if (!room) RunTimeError(ErrorOutOfMemory, "ScanFontFiles");
    return room;
}

// The length of the record's name, up to its first NUL.
static uint8_t NameLengthOf(const FoundFile& file) {
    uint8_t length = 0;
    while (length < FoundNameRoom && file.Name[length] != 0) length++;
    return length;
}

// The catalogue row whose file base the part of the record's name before its "."
// is (at most 8 bytes of it); 0 for any other name.
static uint8_t CatalogueRowOf(const FoundFile& file) {
    ShortText base = EmptyText();
    for (uint8_t i = 0; i < FoundNameRoom && file.Name[i] != 0 && file.Name[i] != '.' && base.Length < 8; i++)
        AppendChar(base, file.Name[i]);
    return (uint8_t)FindFontByBase(base);
}

void ScanFontFiles() {
    FoundFiles = ListingRoom();
    FoundFileCount = 0;
    DosFoundEntry entry;
    uint16_t error = DosFindFirst(AsDosName(ScanPattern).Chars, ScanAttributeMask, &entry);
    while (error == 0 && FoundFileCount < FoundFilesRoom) {
        FoundFile& record = FoundFiles[FoundFileCount++];
        __builtin_memset(record.Name, 0, FoundNameRoom);
        for (uint8_t i = 0; i < FoundNameRoom && entry.Name[i] != 0; i++) record.Name[i] = (uint8_t)entry.Name[i];
        record.Row = (entry.Attr & DosAttrDirectory) ? FoundDirectory : CatalogueRowOf(record);
        if (record.Row != 0 && record.Row != FoundDirectory) FontCatalogue[record.Row].ListedSize = entry.Size;
        error = DosFindNext(&entry);
    }
    // A search that fails (a read error in the directory) is no empty directory:
    // the run would install fewer fonts, or another pair, and say nothing.
    if (error != 0 && !SaysAbsent(error)) RunTimeError(error, "ScanFontFiles");
}

// The padded names byte by byte: a name that is the start of another has a NUL
// where the other goes on, so it comes first.
bool NameBefore(const FoundFile& a, const FoundFile& b) {
    for (uint8_t i = 0; i < FoundNameRoom; i++)
        if (a.Name[i] != b.Name[i]) return a.Name[i] < b.Name[i];
    return false;
}

// Hoare's partition around the middle record; of the two parts the smaller is
// sorted by a call and the larger here, so the calls nest at most about log2 of
// the count deep whatever the names (a stack the size of the listing could not be).
void SortRange(int l, int r) {
    while (l < r) {
        int i = l, j = r;
        const FoundFile pivot = FoundFiles[(l + r) / 2];
        do {
            while (NameBefore(FoundFiles[i], pivot)) i++;
            while (NameBefore(pivot, FoundFiles[j])) j--;
            if (i <= j) {
                FoundFile swap = FoundFiles[i];
                FoundFiles[i] = FoundFiles[j];
                FoundFiles[j] = swap;
                i++;
                j--;
            }
        } while (i <= j);
        if (j - l < r - i) {
            SortRange(l, j);
            l = i;
        } else {
            SortRange(i, r);
            r = j;
        }
    }
}

void SortFontFiles() {
    if (FoundFileCount > 0) SortRange(0, FoundFileCount - 1);
}

// One line of the listing: the base name right-aligned in 8 columns, the dot, the
// extension left-aligned in 3, then the display name of a catalogue font (at most
// 8 + 1 + 3 bytes of name and 5 of arrow, so no byte of it is cut).
static void ListFoundFile(const FoundFile& file) {
    if (file.Row == FoundDirectory) return;
    ShortText name;
    name.Length = NameLengthOf(file);
    __builtin_memcpy(name.Chars, file.Name, name.Length);
    uint8_t dot = 0;
    while (dot < name.Length && name.Chars[dot] != '.') dot++;
    ShortText line = Spaces(8 - (dot < 8 ? dot : 8));
    for (uint8_t i = 0; i < dot && line.Length < 8; i++) AppendChar(line, name.Chars[i]);
    int row = file.Row;
    AppendChar(line, '.');
    for (uint8_t i = (uint8_t)(dot + 1); i < name.Length && line.Length < 12; i++) AppendChar(line, name.Chars[i]);
    while (line.Length < 12) AppendChar(line, ' ');
    AppendChars(line, " ==> ");
    if (row > 0) {
        AppendDisplayName(line, row);
        FontCatalogue[row].Found = true;
    }
    WriteText(line);
    EndLine();
    if (row == 0) WriteErrorLine("", name, " is not one of the six fonts of this program: it is left alone");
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
    for (int i = 0; i < FoundFileCount; i++) ListFoundFile(FoundFiles[i]);
}
