// ini_section_test.cpp: which lines head a section, and the search for a
// section in an open WIN.INI or NETSCAPE.INI.
#include <gtest/gtest.h>

#include <string>

#include "tests/unit/unit_support.h"
#include "text/ini_section.h"
#include "text/text_file.h"

namespace {

TEST(IsSectionHeader, LinesForFonts) {
    struct Case {
        std::string line;
        bool expected;
    } cases[] = {
        {"[fonts]", true},
        {"  [Fonts]", true},
        {"[FONTS] ", true},
        {"[fonts]  ", false},
        {"[fonts] ;x", true},  // the last word is cut off
        {"[fonts] ; old fonts", false},
        {"[fonts]\t", false},
        {"\t[fonts]", false},
        {";[fonts]", false},
        {"  ;[fonts]", false},
        {"[ fonts ]", false},
        {"[font]", false},
        {"[fonts1]", false},
        {"fonts", false},
        {"[fonts", false},
        {"", false},
        {"   ", false},
        {"x [fonts]", false},
        {"[fonts]x", false},
        {"[fonts] [fonts]", true},
        {"[fonts]" + std::string(248, ' '), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.line + "\"");
        EXPECT_EQ(IsSectionHeader(T(c.line), T("fonts")), c.expected);
        EXPECT_EQ(IsSectionHeader(T(c.line), "fonts"), c.expected);
    }
}

TEST(IsSectionHeader, NameIsFoldedAndMatchedWhole) {
    EXPECT_TRUE(IsSectionHeader(T("[MAIN]"), "Main"));
    EXPECT_TRUE(IsSectionHeader(T("[intl]"), "INTL"));
    EXPECT_TRUE(IsSectionHeader(T("[Netscape] 2.0"), "netscape"));
    EXPECT_FALSE(IsSectionHeader(T("[Main]"), "Mai"));
    EXPECT_FALSE(IsSectionHeader(T("[my fonts]"), "my fonts"));  // a name with a space never matches
    EXPECT_FALSE(IsSectionHeader(T("[\xe0]"), "\xc0"));           // only ASCII letters fold
    EXPECT_TRUE(IsSectionHeader(T("[\x80\x81]"), "\x80\x81"));
    EXPECT_FALSE(IsSectionHeader(T("[{}]"), "[]"));
}

class SeekSectionTest : public DriveTest {
protected:
    void Open(const std::string& bytes) {
        WriteFile("FONTS/TEST.INI", bytes);
        OpenTextForReading(File, T("C:\\FONTS\\TEST.INI"));
    }
    std::string NextLine() {
        if (TextAtEnd(File)) return "<end>";
        ShortText line;
        ReadTextLine(File, line);
        return S(line);
    }
    void TearDown() override {
        if (File.IsOpen) CloseTextFile(File);
        DriveTest::TearDown();
    }
    TextFile File{};
};

TEST_F(SeekSectionTest, StopsRightAfterTheHeader) {
    Open("[windows]\r\nload=\r\n; [fonts] in a comment\r\n  [Fonts] \r\nArial=ARIAL.FOT\r\n");
    SeekSection(File, "fonts");
    EXPECT_EQ(NextLine(), "Arial=ARIAL.FOT");
    EXPECT_EQ(NextLine(), "<end>");
}

TEST_F(SeekSectionTest, HeaderAsTheLastLine) {
    Open("a=b\r\n[fonts]");
    SeekSection(File, "fonts");
    EXPECT_TRUE(TextAtEnd(File));
}

TEST_F(SeekSectionTest, MissingSectionReadsToTheEnd) {
    Open("[windows]\r\n[font]\r\nfonts=1\r\n");
    SeekSection(File, "fonts");
    EXPECT_TRUE(TextAtEnd(File));
    SeekSection(File, "fonts");  // at the end already: nothing happens
    EXPECT_TRUE(TextAtEnd(File));
}

TEST_F(SeekSectionTest, EmptyFile) {
    Open("");
    SeekSection(File, "fonts");
    EXPECT_TRUE(TextAtEnd(File));
}

TEST_F(SeekSectionTest, TwoSectionsOfOneName) {
    Open("[fonts]\r\nfirst=1\r\n[other]\r\nx=1\r\n[FONTS]\r\nsecond=2\r\n");
    SeekSection(File, "fonts");
    EXPECT_EQ(NextLine(), "first=1");
    SeekSection(File, "fonts");
    EXPECT_EQ(NextLine(), "second=2");
}

TEST_F(SeekSectionTest, NeverLooksBack) {
    Open("[fonts]\r\na=1\r\n[intl]\r\n");
    EXPECT_EQ(NextLine(), "[fonts]");
    SeekSection(File, "fonts");
    EXPECT_TRUE(TextAtEnd(File));
}

TEST_F(SeekSectionTest, CtrlZEndsTheText) {
    Open("[windows]\r\n\x1a[fonts]\r\nArial=ARIAL.FOT\r\n");
    SeekSection(File, "fonts");
    EXPECT_TRUE(TextAtEnd(File));
}

// A long line is one line: what follows its 255th byte is not a line of its own.
TEST_F(SeekSectionTest, LongLineTailIsNotALine) {
    Open("x=" + std::string(253, 'y') + "[fonts]\r\n[fonts]\r\nafter=1\r\n");
    SeekSection(File, "fonts");
    EXPECT_EQ(NextLine(), "after=1");
}

// The search passes the lines that cannot be headers in the block unread; where
// it stops must be where reading line by line stops, with the header, its "[" and
// its leading spaces, a "[" in a value, a long line or a CR LF on each side of a
// block's end.
TEST_F(SeekSectionTest, StopsWhereLineByLineReadingStops) {
    const std::string pieces[] = {
        "[fonts]\r\nAFTER=1", "   [fonts]\r\nAFTER=2", "x=[fonts]\r\n[fonts]\rAFTER=3",
        "\r\n[fonts]\nAFTER=4",  "[fontsx]\r\n [fonts] x\r\nAFTER=5",
        std::string(300, ' ') + "[fonts]\r\n[fonts]\r\nAFTER=6", "\r\r\n\n[fonts]",
    };
    for (size_t at = TextBlockSize - 12; at <= TextBlockSize + 3; at++) {
        for (const std::string& piece : pieces) {
            std::string text = std::string(at % 7, 'z') + "\r\n";
            while (text.size() < at) text += "key=[v]\r\n";
            text.resize(at);
            text += piece + "\r\n" + std::string(TextBlockSize, 'n') + "\r\nLAST=1\r\n";
            SCOPED_TRACE("at " + std::to_string(at) + ": " + ::testing::PrintToString(piece));
            Open(text);
            std::string expected = "<end>";
            for (std::string line; (line = NextLine()) != "<end>";)
                if (IsSectionHeader(T(line), "fonts")) {
                    expected = NextLine();
                    break;
                }
            CloseTextFile(File);
            Open(text);
            SeekSection(File, "fonts");
            EXPECT_EQ(NextLine(), expected);
            CloseTextFile(File);
        }
    }
}

// A search that goes on in the same reading after another one (the [netscape]
// entry after [fonts]) finds the line a search of the file from its start finds:
// back at the header the first search passed (in the block in hand, in the check
// block that holds the whole file, or by reading the file again), or on from where
// it stopped, the header that ended [fonts] among them.
TEST_F(SeekSectionTest, ASearchGoesOnWhereAnotherPassedItsSection) {
    // "~" stands for lines that put the two sections blocks apart.
    const std::string orders[] = {
        "[netscape]\r\nini=FIRST\r\n~[fonts]\r\na=1\r\n",
        "[fonts]\r\na=1\r\n~[netscape]\r\nini=FIRST\r\n",
        "[fonts]\r\na=1\r\n\r\n[x]\r\n~  [netscape] 2\r\nini=FIRST\r\n[netscape]\r\nini=SECOND\r\n",
        "[netscape]\r\nini=FIRST\r\n[x]\r\n[netscape]\r\nini=SECOND\r\n~[fonts]\r\na=1\r\n",
        "[netscape]\nini=FIRST\n~[fonts]\na=1\n",
        "[other]\r\n[netscape]\r\nini=FIRST\r\n~",
        "[fonts]\r\na=1\r\n~",
        "~[fonts]\r\n[netscape]",
    };
    auto lines = [](size_t n) {  // each line another, so that a wrong place shows
        std::string text;
        for (int k = 0; text.size() < n; k++) text += "key" + std::to_string(k) + "=value\r\n";
        return text;
    };
    for (const std::string& order : orders) {
        for (size_t before : {(size_t)0, (size_t)TextBlockSize - 9, (size_t)DosBlockRoom / 2,
                              (size_t)DosBlockRoom + 100}) {
            for (size_t between : {(size_t)0, (size_t)TextBlockSize + 3, (size_t)DosBlockRoom}) {
                std::string text = lines(before), tilde = lines(between);
                text.resize(before);
                text += "\r\n" + order + lines(TextBlockSize) + "LAST=1\r\n";
                text.replace(text.find('~'), 1, tilde);
                SCOPED_TRACE(std::to_string(before) + " and " + std::to_string(between) +
                             " bytes: " + ::testing::PrintToString(order));
                Open(text);
                SeekSection(File, "netscape");
                std::string expected = NextLine() + "|" + NextLine() + "|" + NextLine();
                CloseTextFile(File);
                Open(text);
                PassedSection passed = {"netscape", false, 0};
                SeekSection(File, "fonts", &passed);
                SectionWalk walk;
                StartSectionWalk(walk, true);
                ShortText line;
                while (ReadSectionLine(File, walk, line, "fonts", false))
                    if (walk.Ended) {
                        NotePassedSection(&passed, line, walk.LineAt);
                        break;
                    }
                SeekPassedSection(File, T("C:\\FONTS\\TEST.INI"), passed);
                std::string got = NextLine() + "|" + NextLine() + "|" + NextLine();
                printf("%s => %s\n", expected.c_str(), got.c_str());
                EXPECT_EQ(got, expected);
                CloseTextFile(File);
            }
        }
    }
}

}  // namespace
