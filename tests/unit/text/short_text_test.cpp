// short_text_test.cpp: the ShortText operations on which the PATH walk, the INI
// scanning and the backup names are built, down to their edges.
#include <gtest/gtest.h>

#include <string>

#include "scan/font_scan.h"
#include "tests/unit/unit_support.h"
#include "text/short_text.h"

namespace {

uint8_t Fold(uint8_t c) { return c >= 'a' && c <= 'z' ? (uint8_t)(c - 32) : c; }

// Case-insensitive (ASCII only) search by definition: the first start at or
// after `from` where every byte of the pattern matches.
int ReferenceFind(const std::string& pattern, const std::string& text, int from) {
    if (pattern.empty()) return from;
    for (int start = from; start + (int)pattern.size() - 1 <= (int)text.size(); start++) {
        bool all = true;
        for (size_t k = 0; k < pattern.size() && all; k++)
            all = Fold((uint8_t)pattern[k]) == Fold((uint8_t)text[start - 1 + k]);
        if (all) return start;
    }
    return 0;
}

std::string AllBytesFrom1() {
    std::string s;
    for (int b = 1; b <= 255; b++) s += (char)b;
    return s;
}

TEST(SubText, PositionsInsideTheText) {
    const std::string full(255, 'q');
    struct Case {
        std::string text;
        int from, to;
        std::string expected;
    } cases[] = {
        {"abc", 1, 3, "abc"},
        {"abc", 2, 2, "b"},
        {"abc", 1, 2, "ab"},
        {"abc", 3, 3, "c"},
        {"abc", 4, 3, ""},  // the empty rest of a text
        {"abc", 3, 1, ""},
        {"abc", 2, 1, ""},
        {"", 1, 0, ""},
        {full, 1, 255, full},
        {full + "", 256, 255, ""},
        {"a\x80\x1a" "b", 2, 3, "\x80\x1a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 10) + " " + std::to_string(c.from) + ".." + std::to_string(c.to));
        EXPECT_EQ(S(SubText(T(c.text), (int16_t)c.from, (int16_t)c.to)), c.expected);
    }
}

// No caller asks for positions outside the text; the result must still be safe:
// either the positions clamped to the text or the empty text.
TEST(SubText, PositionsOutsideTheTextGiveASafeResult) {
    const std::string abc = "abc";
    struct Case {
        int from, to;
        std::string clamped;
    } cases[] = {
        {0, 2, "ab"},      {-5, 2, "ab"},        {2, 10, "bc"},      {-100, 100, "abc"},
        {0, 0, ""},        {5, 10, ""},          {-3, -1, ""},       {1, 32767, "abc"},
        {-32768, 32767, "abc"}, {32767, 32767, ""}, {-32768, -32768, ""}, {4, 300, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
        ShortText result = SubText(T(abc), (int16_t)c.from, (int16_t)c.to);
        ASSERT_LE(result.Length, 3);
        EXPECT_TRUE(S(result) == c.clamped || S(result).empty()) << "got \"" << S(result) << '"';
    }
    ShortText full = T(std::string(255, 'z'));
    EXPECT_EQ(SubText(full, -10, 400).Length, 255);
}

TEST(FindText, MatchesFromTheDocumentedCases) {
    struct Case {
        std::string pattern, text;
        int from, expected;
    } cases[] = {
        {"ini=", "  INI=C:\\NETSCAPE\\NETSCAPE.INI", 1, 3},
        {"[", "key=a[b]", 1, 6},
        {"abcd", "abc", 1, 0},   // longer than the text
        {"aab", "aaab", 1, 2},   // overlapping candidates are not skipped
        {"bc", "abc", 1, 2},     // match at the very end
        {"bc", "ab", 1, 0},      // partial match cut off by the end
        {"", "abc", 1, 1},
        {"", "", 1, 1},
        {"", "abc", 10, 10},     // empty pattern: the start, even past the end
        {"", "abc", 4, 4},
        {"x", "", 1, 0},
        {"a", "aXa", 2, 3},
        {"a", "aXa", 3, 3},
        {"a", "aXa", 4, 0},
        {"a", "aXa", 300, 0},
        {"A", "aXa", 32767, 0},
        {"Mozilla=", "mozilla=Good-3.0", 1, 1},
        {"font0=", "xfont0font0=", 1, 7},
        {"\x80\x81", "ab\x80\x81", 1, 3},  // Hebrew bytes compare as stored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.pattern + "\" in \"" + c.text + "\" from " + std::to_string(c.from));
        EXPECT_EQ(FindTextFrom(T(c.pattern), T(c.text), (int16_t)c.from), c.expected);
        if (c.from == 1) {
            EXPECT_EQ(FindText(T(c.pattern), T(c.text)), c.expected);
            EXPECT_EQ(FindText(c.pattern.c_str(), T(c.text)), c.expected);
        }
    }
}

// Every pair of bytes: only a to z fold onto A to Z; [ { @ ` and the CP862 and
// accented bytes stay apart.
TEST(FindText, FoldsOnlyAsciiLetters) {
    int wrong = 0;
    for (int x = 0; x < 256; x++) {
        for (int y = 0; y < 256; y++) {
            int expected = Fold((uint8_t)x) == Fold((uint8_t)y) ? 1 : 0;
            if (FindText(T(std::string(1, (char)x)), T(std::string(1, (char)y))) != expected) {
                if (wrong++ < 10) ADD_FAILURE() << "bytes " << x << " and " << y;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The result must be where the pattern first occurs at or after the start, on a
// small alphabet where near-matches and overlaps are frequent.
TEST(FindText, AgreesWithTheSearchByDefinition) {
    const char alphabet[] = {'a', 'A', 'b', 'B', '\x80', '[', '{'};
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int round = 0; round < 4000; round++) {
        std::string text, pattern;
        for (uint32_t i = next(12); i > 0; i--) text += alphabet[next(sizeof alphabet)];
        for (uint32_t i = next(4); i > 0; i--) pattern += alphabet[next(sizeof alphabet)];
        int from = 1 + (int)next(14);
        ASSERT_EQ(FindTextFrom(T(pattern), T(text), (int16_t)from), ReferenceFind(pattern, text, from))
            << "\"" << pattern << "\" in \"" << text << "\" from " << from;
    }
}

// A start below 1 is never asked for; whatever is chosen must be no match or a
// real first match.
TEST(FindText, StartBelowOneGivesASafeResult) {
    const std::string text = "xay";
    for (int from : {0, -1, -255, -32768}) {
        for (std::string pattern : {"a", "x", "", "zz", "xay", "xayz"}) {
            SCOPED_TRACE("\"" + pattern + "\" from " + std::to_string(from));
            int16_t got = FindTextFrom(T(pattern), T(text), (int16_t)from);
            EXPECT_TRUE(got == 0 || got == ReferenceFind(pattern, text, 1)) << got;
        }
    }
}

TEST(UpperText, CapitalisesOnlyAsciiLetters) {
    std::string all = AllBytesFrom1(), expected;
    for (char c : all) expected += (char)Fold((uint8_t)c);
    EXPECT_EQ(S(UpperText(T(all))), expected);
    EXPECT_EQ(S(UpperText(T(""))), "");
    EXPECT_EQ(S(UpperText(T("[fonts] x"))), "[FONTS] X");
}

TEST(TrimAndTestLine, KindsOfIniLine) {
    struct Case {
        std::string line;
        bool result;
        std::string after;
    } cases[] = {
        {"", false, ""},
        {"    ", false, "    "},           // blank: the spaces stay
        {"   ;comment", false, ";comment"},  // comment: leading spaces go
        {";", false, ";"},
        {"  Key=Value  ", true, "Key=Value  "},
        {"\tKey=Value", true, "\tKey=Value"},  // a tab is not a space
        {"x", true, "x"},
        {" [fonts]", true, "[fonts]"},
        {"  \x80\x81", true, "\x80\x81"},
        {" \t ;x", true, "\t ;x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.line + "\"");
        ShortText line = T(c.line);
        EXPECT_EQ(TrimAndTestLine(line), c.result);
        EXPECT_EQ(S(line), c.after);
    }
    ShortText spaces = T(std::string(255, ' '));
    EXPECT_FALSE(TrimAndTestLine(spaces));
    EXPECT_EQ(spaces.Length, 255);
}

TEST(CutAndDrop, CharacterEdgesOfTheThreeOperations) {
    enum Op { Cut, DropFirst, DropLast };
    struct Case {
        Op op;
        std::string text;
        char c;
        std::string expected;
    } cases[] = {
        {Cut, "NTEXTMON.FOT", '.', "NTEXTMON"},
        {Cut, "NTEXTMON", '.', "NTEXTMON"},
        {Cut, ".FOT", '.', ""},
        {Cut, "A.B.C", '.', "A.B"},
        {Cut, "", '.', ""},
        {Cut, "[fonts] ;x", ' ', "[fonts]"},
        {Cut, "AxBX", 'x', "A"},  // bytes compare exactly, no case folding
        {DropFirst, "Key=A=B", '=', "A=B"},
        {DropFirst, "Key=", '=', ""},
        {DropFirst, "Key", '=', "Key"},
        {DropFirst, "", '=', ""},
        {DropFirst, "=x", '=', "x"},
        {DropFirst, "aXbx", 'x', ""},
        {DropLast, "C:\\WINDOWS\\WIN.INI", '\\', "WIN.INI"},
        {DropLast, "C:\\WINDOWS\\", '\\', ""},
        {DropLast, "WIN.INI", '\\', "WIN.INI"},
        {DropLast, "", '\\', ""},
        {DropLast, "\\X", '\\', "X"},
        {DropLast, "aXbxc", 'X', "bxc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.op) + " \"" + c.text + "\" '" + c.c + "'");
        ShortText text = T(c.text);
        if (c.op == Cut) CutFromLast(text, (uint8_t)c.c);
        if (c.op == DropFirst) DropThroughFirst(text, (uint8_t)c.c);
        if (c.op == DropLast) DropThroughLast(text, (uint8_t)c.c);
        EXPECT_EQ(S(text), c.expected);
    }
}

TEST(ZeroPadded, DigitsInAFixedWidth) {
    struct Case {
        int value, width;
        std::string expected;
    } cases[] = {
        {0, 2, "00"},   {7, 2, "07"},   {42, 2, "42"},   {99, 2, "99"},
        {100, 2, "00"}, {123, 2, "23"}, {5, 0, ""},      {0, 1, "0"},
        {32767, 5, "32767"}, {32767, 7, "0032767"}, {1, 255, std::string(254, '0') + "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " in " + std::to_string(c.width));
        EXPECT_EQ(S(ZeroPadded((int16_t)c.value, (int16_t)c.width)), c.expected);
    }
}

// Negative values and widths, and widths past 255, are never asked for; the
// result must still be digits only and no longer than asked or than 255.
TEST(ZeroPadded, OutOfRangeArgumentsGiveASafeResult) {
    for (int value : {-1, -7, -100, -32768}) {
        for (int width : {-5, -1, 0, 2, 5}) {
            SCOPED_TRACE(std::to_string(value) + " in " + std::to_string(width));
            std::string got = S(ZeroPadded((int16_t)value, (int16_t)width));
            EXPECT_EQ(got.size(), (size_t)(width > 0 ? width : 0));
            EXPECT_EQ(got.find_first_not_of("0123456789"), std::string::npos) << got;
        }
    }
    for (int width : {-32768, -1}) EXPECT_EQ(ZeroPadded(5, (int16_t)width).Length, 0);
    for (int width : {256, 1000, 32767}) {
        std::string got = S(ZeroPadded(42, (int16_t)width));
        EXPECT_LE(got.size(), 255u);
        EXPECT_EQ(got.find_first_not_of("0123456789"), std::string::npos);
    }
}

TEST(Spaces, CountsAndLimits) {
    EXPECT_EQ(S(Spaces(0)), "");
    EXPECT_EQ(S(Spaces(-3)), "");
    EXPECT_EQ(S(Spaces(-32768)), "");
    EXPECT_EQ(S(Spaces(8)), "        ");
    EXPECT_EQ(S(Spaces(255)), std::string(255, ' '));
    EXPECT_EQ(S(Spaces(300)), std::string(255, ' '));
}

TEST(Building, TextsAreCutAt255) {
    ShortText text = T(std::string(250, 'a'));
    AppendChars(text, "0123456789");
    EXPECT_EQ(S(text), std::string(250, 'a') + "01234");
    AppendChar(text, 'z');
    EXPECT_EQ(text.Length, 255);
    AppendText(text, T("more"));
    EXPECT_EQ(text.Length, 255);
    EXPECT_EQ(text.Chars[254], '4');
}

}  // namespace
