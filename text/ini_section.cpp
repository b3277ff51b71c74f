// ini_section.cpp: section headers and the forward-only section search.
#include "text/ini_section.h"

bool IsSectionHeader(const ShortText& line, const ShortText& name) {
    ShortText copy = line;
    if (!TrimAndTestLine(copy)) return false;
    CutFromLast(copy, ' ');
    ShortText header = TextOf("[");
    AppendText(header, UpperText(name));
    AppendChar(header, ']');
    return SameText(UpperText(copy), header);
}

bool IsSectionHeader(const ShortText& line, const char* name) {
    return IsSectionHeader(line, TextOf(name));
}

void SeekSection(TextFile& file, const char* name) {
    ShortText line;
    while (!TextAtEnd(file)) {
        ReadTextLine(file, line);
        if (IsSectionHeader(line, name)) return;
    }
}

bool SeekEntry(TextFile& file, const char* key, int16_t lastStart, ShortText& line) {
    while (!TextAtEnd(file)) {
        ReadTextLine(file, line);
        if (FindText("[", line) > 0) return false;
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
