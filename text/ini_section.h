// ini_section.h: INI section headers and the search for a section.
#ifndef QORVAL_INI_SECTION_H
#define QORVAL_INI_SECTION_H

#include "text/short_text.h"
#include "text/text_file.h"

// True when `line` is the header of section `name`: after its leading spaces are
// removed and its last space and what follows it are cut off, it equals "[" name
// "]" without regard to the case of ASCII letters.
bool IsSectionHeader(const ShortText& line, const ShortText& name);
// The same for a name as bytes; most lines begin with neither a space nor "[", and
// are told apart here, without a call.
bool IsHeaderNamed(const ShortText& line, const char* name);
__attribute__((always_inline)) inline bool IsSectionHeader(const ShortText& line, const char* name) {
    if (line.Length == 0 || (line.Chars[0] != '[' && line.Chars[0] != ' ')) return false;
    return IsHeaderNamed(line, name);
}

// True when `line` begins the next section: once its leading spaces and tabs are
// removed, it begins with "[". (Where WIN.INI's [fonts] ends: a "[" further on, in
// a comment or a value, does not end it.)
bool OpensSection(const ShortText& line);

// True when `line` ends the body of a section as the browser's sections are read:
// it holds "[" anywhere (a header, or a comment or value that mentions one).
bool EndsBody(const ShortText& line);

// Where the sections named `name` begin and end, line by line, so that every
// reader and rewriter of a file takes the same lines for a section's body: a body
// begins after a header of that name and ends before the first line that
// `OpensSection` (WIN.INI's [fonts]) or, with `anyBracketEnds`, that `EndsBody`
// (NETSCAPE.INI's [INTL]). The line that ends a body may itself begin another.
struct SectionWalk {
    bool BodyNext;  // the lines that follow lie in a body
    bool InBody;    // the line just followed lies in a body
    bool Ended;     // it ended a body (it lies outside that body)
    bool Begins;    // it is a header of the name: a body follows
    int16_t Body;   // the number of the body InBody or Ended refers to, from 0
    uint32_t LineAt;  // where the line just read begins in the file (ReadSectionLine)
};
// A walk from the file's start, or (`afterHeader`) from just after a header.
void StartSectionWalk(SectionWalk& walk, bool afterHeader);
void FollowSections(SectionWalk& walk, const ShortText& line, const char* name, bool anyBracketEnds);
// Reads the next line of `file` into `line` and follows it; false at the end of
// the text.
bool ReadSectionLine(TextFile& file, SectionWalk& walk, ShortText& line, const char* name,
                     bool anyBracketEnds);

// Where the first header of section `Name` lies when a search of the same reading
// for another section passed it (Passed): the search for this one then goes back
// there instead of reading the file again from its start; a header no search passed
// lies further on.
struct PassedSection {
    const char* Name;
    bool Passed;
    uint32_t At;  // with Passed: where the header's line begins in the file
};
// Notes `line`, which begins at `at`, in `passed` (if given) when it is the first
// header of its section read.
void NotePassedSection(PassedSection* passed, const ShortText& line, uint32_t at);

// Reads on from the file's position to just after the header of section `name`,
// or to the end of its text, noting in `passed` a header of its section on the way.
void SeekSection(TextFile& file, const char* name, PassedSection* passed = nullptr);

// Reads on to just after the header of section passed.Name: back at the one a search
// of this reading passed, else on from the file's position. `path` is the file's name.
void SeekPassedSection(TextFile& file, const ShortText& path, PassedSection& passed);

// Reads on through the body of the section just found, for the entry `key`: true
// at the first content line whose key, ASCII case ignored, starts at position 1 to
// `lastStart` once leading spaces are removed (`line` is that trimmed line); false
// when a line holding "[" anywhere ends the body (noted in `passed`, if given), or
// the text ends.
bool SeekEntry(TextFile& file, const char* key, int16_t lastStart, ShortText& line,
               PassedSection* passed = nullptr);

// The value of a key=value line: everything after the first "=", then after the
// last space that remains.
ShortText EntryValue(ShortText line);

#endif
