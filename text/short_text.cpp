// short_text.cpp: the operations on ShortText.
#include "text/short_text.h"

uint8_t FoldCase(uint8_t c) { return (c >= 'a' && c <= 'z') ? (uint8_t)(c - 'a' + 'A') : c; }

uint8_t CharsLength(const char* chars) {
    size_t n = __builtin_strlen(chars);
    return n < ShortTextCapacity ? (uint8_t)n : ShortTextCapacity;
}

__attribute__((noinline)) ShortText TextOf(const char* chars) {
    ShortText text;
    text.Length = 0;
    AppendChars(text, chars);
    return text;
}

void AppendChar(ShortText& text, uint8_t c) {
    if (text.Length < ShortTextCapacity) text.Chars[text.Length++] = c;
}

// `count` bytes at the end of the text, as many as its room takes.
static void AppendBytes(ShortText& text, const void* bytes, size_t count) {
    size_t room = (size_t)(ShortTextCapacity - text.Length);
    if (count > room) count = room;
    __builtin_memcpy(text.Chars + text.Length, bytes, count);
    text.Length = (uint8_t)(text.Length + count);
}

void AppendText(ShortText& text, const ShortText& more) { AppendBytes(text, more.Chars, more.Length); }

void AppendChars(ShortText& text, const char* chars) {
    while (*chars) AppendChar(text, (uint8_t)*chars++);
}

bool SameText(const ShortText& a, const ShortText& b) {
    return a.Length == b.Length && __builtin_memcmp(a.Chars, b.Chars, a.Length) == 0;
}

bool SameText(const ShortText& a, const char* b) {  // b is cut at 255 as TextOf would
    return CharsLength(b) == a.Length && __builtin_memcmp(a.Chars, b, a.Length) == 0;
}

void CopyToChars(const ShortText& text, char* out, uint16_t capacity) {
    uint16_t n = text.Length < capacity ? text.Length : (uint16_t)(capacity - 1);
    __builtin_memcpy(out, text.Chars, n);
    out[n] = 0;
}

__attribute__((noinline)) DosNameChars AsDosName(const ShortText& text) {
    DosNameChars name;
    CopyToChars(text, name.Chars, DosNameCapacity);
    return name;
}

int FirstPosition(const ShortText& text, uint8_t c) {
    const void* at = __builtin_memchr(text.Chars, c, text.Length);
    return at ? (int)((const uint8_t*)at - text.Chars + 1) : 0;
}

int LastPosition(const ShortText& text, uint8_t c) {
    for (int k = text.Length; k >= 1; k--)
        if (text.Chars[k - 1] == c) return k;
    return 0;
}

ShortText SubText(const ShortText& text, int from, int to) {
    ShortText result;
    result.Length = 0;
    if (from < 1) from = 1;
    if (to > text.Length) to = text.Length;
    if (from <= to) AppendBytes(result, text.Chars + from - 1, (size_t)(to - from + 1));
    return result;
}

// FindTextFrom on a pattern of `length` bytes.
static int FindBytesFrom(const uint8_t* pattern, uint16_t length, const ShortText& text, int from) {
    if (from < 1) from = 1;
    if (length == 0) return from;
    uint8_t first = FoldCase(pattern[0]);
    for (int start = from; start + length - 1 <= text.Length; start++) {
        if (FoldCase(text.Chars[start - 1]) != first) continue;
        uint16_t p = 1;
        while (p < length && FoldCase(pattern[p]) == FoldCase(text.Chars[start - 1 + p])) p++;
        if (p == length) return start;
    }
    return 0;
}

int FindTextFrom(const ShortText& pattern, const ShortText& text, int from) {
    return FindBytesFrom(pattern.Chars, pattern.Length, text, from);
}

int FindText(const ShortText& pattern, const ShortText& text) {
    return FindTextFrom(pattern, text, 1);
}

int FindText(const char* pattern, const ShortText& text) {
    return FindBytesFrom((const uint8_t*)pattern, CharsLength(pattern), text, 1);
}

// Of two texts of one length, the one is found in the other only at its start, and
// only when they are the same.
bool SameTextFolded(const ShortText& a, const ShortText& b) { return a.Length == b.Length && FindText(a, b) == 1; }

ShortText UpperText(const ShortText& text) {
    ShortText result = text;
    FoldText(result);
    return result;
}

void FoldText(ShortText& text) {
    for (uint8_t i = 0; i < text.Length; i++) text.Chars[i] = FoldCase(text.Chars[i]);
}

// The rest moved down in place.
void DropFirst(ShortText& text, uint8_t count) {
    if (count > text.Length) count = text.Length;
    text.Length = (uint8_t)(text.Length - count);
    for (uint8_t i = 0; i < text.Length; i++) text.Chars[i] = text.Chars[i + count];
}

bool TrimAndTestLine(ShortText& line) {
    uint8_t spaces = 0;
    while (spaces < line.Length && line.Chars[spaces] == ' ') spaces++;
    if (spaces == line.Length) return false;
    DropFirst(line, spaces);
    return line.Chars[0] != ';';
}

void CutFromLast(ShortText& text, uint8_t c) {
    if (int last = LastPosition(text, c)) text.Length = (uint8_t)(last - 1);
}

void DropThroughFirst(ShortText& text, uint8_t c) { DropFirst(text, (uint8_t)FirstPosition(text, c)); }

void DropThroughLast(ShortText& text, uint8_t c) { DropFirst(text, (uint8_t)LastPosition(text, c)); }

ShortText ZeroPadded(int value, int width) {
    ShortText result;
    if (value < 0) value = 0;
    if (width < 0) width = 0;
    if (width > ShortTextCapacity) width = ShortTextCapacity;
    result.Length = (uint8_t)width;
    for (int i = width; i >= 1; i--) {
        result.Chars[i - 1] = (uint8_t)('0' + value % 10);
        value = value / 10;
    }
    return result;
}

ShortText Spaces(int n) {
    ShortText spaces;
    spaces.Length = n < 1 ? 0 : n > ShortTextCapacity ? ShortTextCapacity : (uint8_t)n;
    __builtin_memset(spaces.Chars, ' ', spaces.Length);
    return spaces;
}
