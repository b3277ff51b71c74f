// ini_section.cpp: section headers and the forward-only section search.
#include "text/ini_section.h"

// The header is compared in place, byte by byte, against "[" name "]" (cut at 255
// bytes as a ShortText would be); a line whose first byte after its leading
// spaces is not "[" is rejected before anything else is looked at.
static bool IsHeaderOf(const ShortText& line, const uint8_t* name, uint16_t nameLength) {
    uint16_t first = 0;
    while (first < line.Length && line.Chars[first] == ' ') first++;
    if (first == line.Length || line.Chars[first] != '[') return false;
    uint16_t end = line.Length;  // the trimmed line is Chars[first] to Chars[end - 1]
    int16_t lastSpace = LastPosition(line, ' ');
    if (lastSpace > (int16_t)first) end = (uint16_t)(lastSpace - 1);
    uint16_t headerLength = (uint16_t)(nameLength + 2);
    if (headerLength > ShortTextCapacity) headerLength = ShortTextCapacity;
    if (end - first != headerLength) return false;
    for (uint16_t i = 1; i < headerLength; i++) {
        uint8_t expected = i <= nameLength ? FoldCase(name[i - 1]) : (uint8_t)']';
        if (FoldCase(line.Chars[first + i]) != expected) return false;
    }
    return true;
}

bool IsSectionHeader(const ShortText& line, const ShortText& name) {
    return IsHeaderOf(line, name.Chars, name.Length);
}

bool IsHeaderNamed(const ShortText& line, const char* name) {
    return IsHeaderOf(line, (const uint8_t*)name, CharsLength(name));
}

bool OpensSection(const ShortText& line) {
    uint8_t first = 0;
    while (first < line.Length && (line.Chars[first] == ' ' || line.Chars[first] == '\t')) first++;
    return first < line.Length && line.Chars[first] == '[';
}

bool EndsBody(const ShortText& line) { return FirstPosition(line, '[') > 0; }

void StartSectionWalk(SectionWalk& walk, bool afterHeader) {
    walk.BodyNext = afterHeader;
    walk.InBody = walk.Ended = walk.Begins = false;
    walk.Body = afterHeader ? 0 : -1;
}

void FollowSections(SectionWalk& walk, const ShortText& line, const char* name, bool anyBracketEnds) {
    walk.Ended = walk.BodyNext && (anyBracketEnds ? EndsBody(line) : OpensSection(line));
    if (walk.Ended) walk.BodyNext = false;
    walk.InBody = walk.BodyNext;
    walk.Begins = !walk.InBody && IsSectionHeader(line, name);
    if (walk.Begins) {
        walk.BodyNext = true;
        walk.Body++;
    }
}

bool ReadSectionLine(TextFile& file, SectionWalk& walk, ShortText& line, const char* name,
                     bool anyBracketEnds) {
    if (TextAtEnd(file)) return false;
    walk.LineAt = TextPosition(file);
    ReadTextLine(file, line);
    FollowSections(walk, line, name, anyBracketEnds);
    return true;
}

void NotePassedSection(PassedSection* passed, const ShortText& line, uint32_t at) {
    if (passed && !passed->Passed && IsSectionHeader(line, passed->Name)) {
        passed->Passed = true;
        passed->At = at;
    }
}

// Only a line that begins with "[" after its spaces can be a header: the others
// are passed in the block without being read.
void SeekSection(TextFile& file, const char* name, PassedSection* passed) {
    ShortText line;
    while (SkipToLineStarting(file, '[')) {
        uint32_t at = TextPosition(file);
        ReadTextLine(file, line);
        if (IsSectionHeader(line, name)) return;
        NotePassedSection(passed, line, at);
    }
}

void SeekPassedSection(TextFile& file, const ShortText& path, PassedSection& passed) {
    if (passed.Passed) ReturnToPosition(file, path, passed.At);
    SeekSection(file, passed.Name);
}

bool SeekEntry(TextFile& file, const char* key, int16_t lastStart, ShortText& line, PassedSection* passed) {
    while (!TextAtEnd(file)) {
        uint32_t lineAt = TextPosition(file);
        ReadTextLine(file, line);
        if (EndsBody(line)) {
            NotePassedSection(passed, line, lineAt);
            return false;
        }
        if (!TrimAndTestLine(line)) continue;
        int16_t at = FindText(key, line);
        if (at >= 1 && at <= lastStart) return true;
    }
    return false;
}

ShortText EntryValue(ShortText line) {
    DropThroughFirst(line, '=');
    DropThroughLast(line, ' ');
    return line;
}
