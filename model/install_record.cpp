// install_record.cpp: the record's lines, read and checked, carried and written.
#include "model/install_record.h"

#include "changes/text_writer.h"
#include "model/font_directory.h"
#include "platform/platform.h"
#include "text/file_location.h"

bool RecordFound;
RecordedFile RecordedFiles[CatalogueRoom + 1][2];
bool RecordedEntries[CatalogueRoom + 1];
uint8_t RecordedIntlLines;
RecordedComment* RecordedComments;
bool UnrecordedLinesStay;

static const char RecordHeading[] = "; QORVAL: what it installed here, for QORVAL /U. Leave it as it is.";

const ShortText& RecordPath() {
    static ShortText path;
    path = FontDirectory;
    AppendChar(path, '\\');
    AppendChars(path, RecordName);
    return path;
}

FileSums SumsOf(const Digest& digest) {
    return {digest.Length, {(uint32_t)(digest.Sum >> 32), (uint32_t)digest.Sum, (uint32_t)(digest.Weighted >> 32),
                            (uint32_t)digest.Weighted}};
}

bool SameSums(const FileSums& a, const FileSums& b) { return __builtin_memcmp(&a, &b, sizeof a) == 0; }

// ---- One line ------------------------------------------------------------------

enum class RecordKey : uint8_t { Other, File, Entry, Added, Commented };
static const char* const RecordKeys[] = {nullptr, "File=", "Entry=", "Added=", "Commented="};

// A line of the record, and what it names when it counts.
struct RecordLine {
    ShortText Text;
    RecordKey Key;
    uint8_t ValueAt;  // the position of the value, after "Key="
    int Row;          // File, Entry
    uint8_t File;     // File: TtfFile or FotFile
    FileSums Sums;    // File
    uint8_t Mark;     // Added: its IntlLineMark
};

static ShortText ValueOf(const RecordLine& line) { return SubText(line.Text, line.ValueAt, line.Text.Length); }

// The number in `base` of at most `most` digits (at least one) from position `at`,
// up to the first byte that is no digit of it; `at` is left there.
static bool TakeNumber(const ShortText& text, int& at, uint8_t base, uint8_t most, uint32_t* value) {
    uint32_t n = 0;
    uint8_t digits = 0;
    for (; at <= text.Length && digits < most; at++, digits++) {
        uint8_t c = FoldCase(text.Chars[at - 1]);
        uint8_t digit = c >= '0' && c <= '9' ? (uint8_t)(c - '0') : c >= 'A' && c <= 'F' ? (uint8_t)(c - 'A' + 10) : 99;
        if (digit >= base) break;
        if (n > (0xFFFFFFFFu - digit) / base) return false;
        n = n * base + digit;
    }
    *value = n;
    return digits > 0;
}

// "NAME,SIZE,CHECK": a catalogue font's file, its size in decimal and its check in
// 32 hexadecimal digits.
static bool ParseFileValue(const ShortText& value, RecordLine& line) {
    int comma = FirstPosition(value, ',');
    if (comma == 0) return false;
    line.Row = RowOfFontFile(SubText(value, 1, comma - 1), &line.File);
    int at = comma + 1;
    if (line.Row == 0 || !TakeNumber(value, at, 10, 10, &line.Sums.Size) || at > value.Length ||
        value.Chars[at - 1] != ',')
        return false;
    at++;
    for (uint8_t word = 0; word < CheckWords; word++) {
        int from = at;
        if (!TakeNumber(value, at, 16, 8, &line.Sums.Check[word]) || at - from != 8) return false;
    }
    return at == value.Length + 1;
}

bool IsCommentedEntry(const ShortText& value) {
    if (value.Length < 2 || value.Chars[0] != ';') return false;
    ShortText entry = SubText(value, 2, value.Length);
    return entry.Chars[0] != ' ' && TrimAndTestLine(entry);
}

// What the line read names, when it counts (Key is Other when it does not).
static void ParseRecordLine(const TextFile& file, RecordLine& line) {
    line.Key = RecordKey::Other;
    if (file.TailPending) return;  // longer than any line the record counts
    for (uint8_t k = 1; k <= (uint8_t)RecordKey::Commented; k++) {
        if (FindText(RecordKeys[k], line.Text) != 1) continue;
        line.ValueAt = (uint8_t)(CharsLength(RecordKeys[k]) + 1);
        ShortText value = ValueOf(line);
        RecordKey key = (RecordKey)k;
        bool counts = key == RecordKey::File        ? ParseFileValue(value, line)
                      : key == RecordKey::Entry     ? (line.Row = RowOfFontsEntry(value, FontDirectory)) > 0
                      : key == RecordKey::Added     ? (line.Mark = IntlLineMark(value)) != 0
                                                    : IsCommentedEntry(value);
        if (counts) line.Key = key;
        return;
    }
}

// The next line of the record that counts; false at the end of the record.
static bool NextRecordLine(TextFile& file, RecordLine& line) {
    while (!TextAtEnd(file)) {
        ReadTextLine(file, line.Text);
        ParseRecordLine(file, line);
        if (line.Key != RecordKey::Other) return true;
    }
    return false;
}

// ---- Reading --------------------------------------------------------------------

void NameComment(const ShortText& value) {
    RecordedComment** last = &RecordedComments;
    for (; *last; last = &(*last)->Next)
        if (SameText(*(*last)->Line, value)) return;
    // One block for the comment and its text, of a size that keeps the next block
    // aligned as the first (the uninstall allocates nothing else).
    const uint16_t align = alignof(RecordedComment);
    uint16_t size = (uint16_t)((sizeof(RecordedComment) + value.Length + 1 + align - 1) / align * align);
    RecordedComment* comment = (RecordedComment*)DosAllocate(size);
    if (!comment) return;
    comment->Line = (ShortText*)(comment + 1);
    __builtin_memcpy(comment->Line, &value, (uint16_t)(value.Length + 1));
    comment->Next = nullptr;
    comment->SeenIn = comment->TakenIn = 0;
    *last = comment;
}

// The record, when there is one, open for reading at its start.
static bool OpenRecord(TextFile& file) {
    const ShortText& path = RecordPath();
    if (!FileExists(path)) return false;
    OpenTextForReading(file, path);
    return true;
}

void ReadInstallRecord() {
    RecordFound = false;
    __builtin_memset(RecordedFiles, 0, sizeof RecordedFiles);
    __builtin_memset(RecordedEntries, 0, sizeof RecordedEntries);
    RecordedIntlLines = 0;
    RecordedComments = nullptr;
    UnrecordedLinesStay = false;
    TextFile file;
    RecordFound = OpenRecord(file);
    if (!RecordFound) return;
    RecordLine line;
    while (NextRecordLine(file, line)) {
        if (line.Key == RecordKey::File) RecordedFiles[line.Row][line.File] = {true, line.Sums};
        if (line.Key == RecordKey::Entry) RecordedEntries[line.Row] = true;
        if (line.Key == RecordKey::Added) RecordedIntlLines = (uint8_t)(RecordedIntlLines | line.Mark);
        if (line.Key == RecordKey::Commented) NameComment(ValueOf(line));
    }
    CloseTextFile(file);
}

RecordedComment* RecordedCommentOf(const ShortText& line) {
    for (RecordedComment* comment = RecordedComments; comment; comment = comment->Next)
        if (SameText(*comment->Line, line)) return comment;
    return nullptr;
}

// ---- Writing --------------------------------------------------------------------

SafeFile& BeginRecord() {
    SafeFile& record = BeginSafeFile(RecordPath(), SafeWriteRule::InPlaceWhenNew, "WriteRecord", "WriteRecord");
    WriteTextLine(record, TextOf(RecordHeading));
    return record;
}

void WriteRecordLine(SafeFile& record, const char* key, const ShortText& value) {
    ShortText keyed = TextOf(key);
    AppendChar(keyed, '=');
    WriteTextPiece(record, keyed);
    WriteTextLine(record, value);
}

void CarryRecordLines(SafeFile& record, bool intlRewritten) {
    RecordedIntlLines = 0;
    // A record written under its own name is new: there was none to carry.
    if (!record.Replaces) return;
    TextFile file;
    if (!OpenRecord(file)) return;
    RecordLine line;
    while (NextRecordLine(file, line)) {
        if (line.Key == RecordKey::Added) RecordedIntlLines = (uint8_t)(RecordedIntlLines | line.Mark);
        bool carried = line.Key == RecordKey::File    ? !RecordedFiles[line.Row][line.File].Named
                       : line.Key == RecordKey::Entry ? !FontCatalogue[line.Row].Found
                                                      : !intlRewritten;
        if (carried) WriteTextLine(record, line.Text);
    }
    CloseTextFile(file);
}

// `value` in `digits` digits of `base`, with leading zeros when `digits` is more
// than it needs; 0 digits: as many as it needs.
static void AppendNumber(ShortText& text, uint32_t value, uint8_t base, uint8_t digits) {
    char out[11];
    uint8_t n = 0;
    do {
        uint8_t digit = (uint8_t)(value % base);
        out[n++] = (char)(digit < 10 ? '0' + digit : 'A' + digit - 10);
        value /= base;
    } while ((value != 0 || n < digits) && n < sizeof out);
    while (n > 0) AppendChar(text, (uint8_t)out[--n]);
}

void WriteFileRecordLines(SafeFile& record, const RecordedFile files[][2]) {
    for (int row = 1; row <= FontCount; row++)
        for (uint8_t file = TtfFile; file <= FotFile; file++) {
            const RecordedFile& written = files[row][file];
            if (!written.Named) continue;
            ShortText value = FontFileName(row, file);
            AppendChar(value, ',');
            AppendNumber(value, written.Sums.Size, 10, 0);
            AppendChar(value, ',');
            for (uint32_t word : written.Sums.Check) AppendNumber(value, word, 16, 8);
            WriteRecordLine(record, "File", value);
        }
}

void WriteWindowsRecordLines(SafeFile& record) {
    WriteFileRecordLines(record, RecordedFiles);
    for (int row = 1; row <= FontCount; row++)
        if (FontCatalogue[row].Found) WriteRecordLine(record, "Entry", FontsEntry(row, FontDirectory));
}
