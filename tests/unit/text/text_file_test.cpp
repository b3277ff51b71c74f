// text_file_test.cpp: the line reader and the backup copy against a byte-at-a-time
// reading of the same bytes, with the blocks of the reader cut inside CR LF pairs,
// before Ctrl-Z and through long lines; the lines written through the safe write.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "changes/backup.h"
#include "changes/safe_write.h"
#include "changes/text_writer.h"
#include "tests/unit/unit_support.h"
#include "text/text_file.h"

namespace {

// The lines of a DOS text file read one byte at a time: a line ends at CR, at LF,
// or at CR LF; the text ends at the end of the bytes or at the first Ctrl-Z.
// Lines are whole here.
std::vector<std::string> ReferenceLines(const std::string& bytes) {
    std::string text = bytes.substr(0, bytes.find('\x1a'));
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < text.size()) {
        std::string line;
        while (i < text.size() && text[i] != '\r' && text[i] != '\n') line += text[i++];
        if (i < text.size() && text[i++] == '\r' && i < text.size() && text[i] == '\n') i++;
        lines.push_back(line);
    }
    return lines;
}

// What every test on a line sees: its first 255 bytes.
std::vector<std::string> ReferenceShortLines(const std::string& bytes) {
    std::vector<std::string> lines = ReferenceLines(bytes);
    for (std::string& line : lines) line = line.substr(0, 255);
    return lines;
}

// The copy of a text in normal form: every line whole, each ending in CR LF; then
// the bytes from a Ctrl-Z on as they are.
std::string ReferenceCopy(const std::string& bytes) {
    std::string out;
    for (const std::string& line : ReferenceLines(bytes)) out += line + "\r\n";
    size_t ctrlZ = bytes.find('\x1a');
    return ctrlZ == std::string::npos ? out : out + bytes.substr(ctrlZ);
}

// `n` bytes of short CR LF lines, the last one left open so that what follows
// continues it.
std::string Filler(size_t n) {
    std::string out;
    int row = 0;
    while (out.size() < n) {
        std::string line = "row" + std::to_string(row++) + std::string(20, '.') + "\r\n";
        out += line;
    }
    out.resize(n);
    while (!out.empty() && (out.back() == '\r' || out.back() == '\n')) out.back() = '-';
    return out;
}

class TextFileTest : public DriveTest {
protected:
    void SetUp() override {
        DriveTest::SetUp();
        StartSafeWrites();
    }

    // The file OUT.TXT in C:\FONTS, written through the safe write.
    static SafeFile& NewOutput() {
        static ShortText out = T("C:\\FONTS\\OUT.TXT");
        return BeginSafeFile(out, SafeWriteRule::InPlaceWhenNew, "Open", "Write");
    }

    std::vector<std::string> ReadLines(const std::string& bytes) {
        WriteFile("FONTS/IN.TXT", bytes);
        TextFile file;
        OpenTextForReading(file, T("C:\\FONTS\\IN.TXT"));
        std::vector<std::string> lines;
        ShortText line;
        while (!TextAtEnd(file) && lines.size() < 100000) {
            ReadTextLine(file, line);
            lines.push_back(S(line));
        }
        EXPECT_TRUE(TextAtEnd(file));  // and stays at its end
        CloseTextFile(file);
        return lines;
    }

    // The backup of `bytes`, whose digests of what it read and wrote must be those
    // of the file and of the backup.
    std::string CopyText(const std::string& bytes) {
        WriteFile("FONTS/IN.TXT", bytes);
        std::filesystem::remove(HostPath("FONTS/OUT.TXT"));
        const SavedFile& saved = Save(T("C:\\FONTS\\IN.TXT"), T("C:\\FONTS\\OUT.TXT"));
        EXPECT_EQ(ReadFile("FONTS/IN.TXT"), bytes) << "the source changed";
        std::string copy = ReadFile("FONTS/OUT.TXT");
        EXPECT_TRUE(SameDigest(saved.PathRead, DigestOf(bytes))) << "the digest of what was read";
        EXPECT_TRUE(SameDigest(saved.BackupWritten, DigestOf(copy))) << "the digest of what was written";
        return copy;
    }

    static Digest DigestOf(const std::string& bytes) {
        Digest digest;
        StartDigest(digest);
        for (size_t at = 0; at < bytes.size(); at += 60000)
            AddToDigest(digest, (const uint8_t*)bytes.data() + at, (uint16_t)std::min<size_t>(60000, bytes.size() - at));
        return digest;
    }

    void ExpectLikeReference(const std::string& bytes) {
        EXPECT_EQ(ReadLines(bytes), ReferenceShortLines(bytes));
        EXPECT_EQ(CopyText(bytes), ReferenceCopy(bytes));
    }
};

TEST_F(TextFileTest, LineRules) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"\x1a", {}},
        {"\x1a" "abc\r\n", {}},
        {"abc", {"abc"}},
        {"abc\r", {"abc"}},
        {"abc\r\n", {"abc"}},
        {"abc\r\n\r\n", {"abc", ""}},
        {"\r\n", {""}},
        {"\r", {""}},
        {"\n", {""}},                         // LF alone ends a line (a file made on Unix)
        {"a\nb\r\nc", {"a", "b", "c"}},
        {"a\rb\rc\r", {"a", "b", "c"}},       // CR alone ends a line
        {"a\r\rb", {"a", "", "b"}},
        {"a\r\n\nb", {"a", "", "b"}},          // only one LF belongs to a CR's line end
        {"a\n\r", {"a", ""}},
        {"a\x1a" "b\r\nc", {"a"}},            // nothing after Ctrl-Z is read
        {"a\r\n\x1a\r\nb", {"a"}},
        {"a\r\x1a\nb", {"a"}},
        {std::string("\x80\x81\x9a\0x\r\n", 7), {std::string("\x80\x81\x9a\0x", 5)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        EXPECT_EQ(ReadLines(c.bytes), c.lines);
        EXPECT_EQ(ReferenceLines(c.bytes), c.lines);  // the reference agrees
    }
}

// The special bytes fall on every position around the end of the first and
// second block: CR LF split by the boundary, Ctrl-Z as the first byte of a block,
// a CR as the last byte of the file, and so on; each also with a whole block of
// lines after it, so that a line given where it lies in the block is still there
// when the next block comes in.
TEST_F(TextFileTest, BlockBoundariesInsideLineEndsAndBeforeCtrlZ) {
    const std::string endings[] = {
        "\r\nNEXT\r\n", "\r\n\x1aJUNK\r\n", "\x1aJUNK", "\rNEXT", "\r", "\r\n",
        "\n\r\n",       "\r\r\n",           "",         "\r\n\r\n\x1a", "\r\x1a\n",
        "\r\n\r",       "\r\n\r\n",
    };
    for (size_t edge : {(size_t)TextBlockSize, 2 * (size_t)TextBlockSize}) {
        for (size_t at = edge - 3; at <= edge + 2; at++) {
            for (const std::string& ending : endings) {
                SCOPED_TRACE("special bytes at " + std::to_string(at) + ": " +
                             ::testing::PrintToString(ending));
                ExpectLikeReference(Filler(at) + ending);
                ExpectLikeReference(Filler(at) + ending + "\r\n" + Filler(TextBlockSize + 7));
            }
        }
    }
}

TEST_F(TextFileTest, LongLinesAcrossBlocks) {
    for (size_t offset : {0, 1, 200, 511}) {
        std::string bytes = Filler(offset) + "\r\n";
        size_t n = 0;
        for (size_t length : {254, 255, 256, 257, 510, 511, 512, 513, 1000, 255, 3000}) {
            std::string line(length, 'a');
            for (size_t i = 0; i < length; i++) line[i] = (char)('a' + (i + n) % 26);
            bytes += line + (n++ % 2 ? "\r" : "\r\n");
        }
        bytes += "last";
        SCOPED_TRACE("offset " + std::to_string(offset));
        ExpectLikeReference(bytes);
    }
}

// Larger than 64 KB, with runs of line ends and long lines mixed, ending in a
// Ctrl-Z in one variant.
TEST_F(TextFileTest, LargeMixedFile) {
    uint32_t seed = 2024;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    std::string bytes;
    while (bytes.size() < 150000) {
        switch (next(6)) {
        case 0: bytes += "\r\n"; break;
        case 1: bytes += '\r'; break;
        case 2: bytes += '\n'; break;
        case 3: bytes += std::string(next(700), (char)('A' + next(26))); break;
        default: bytes += std::string(next(40), (char)(0x80 + next(27))); break;
        }
    }
    ExpectLikeReference(bytes);
    ExpectLikeReference(bytes.substr(0, 100001) + "\x1a" + bytes.substr(100001));
}

// A place TextPosition gave at a line's start, returned to from further on (in the
// same block, from a later one while the check block holds the whole file, or with
// the file read again), reads on from that line: for lines of every end, long
// lines and a file longer than a file block.
TEST_F(TextFileTest, ReturnToPositionReadsOnFromThatLine) {
    std::string numbered;
    for (int k = 0; numbered.size() < 3 * (size_t)TextBlockSize; k++)
        numbered += "line" + std::to_string(k) + (k % 5 ? "\r\n" : k % 2 ? "\n" : "\r");
    std::string large = numbered;
    while (large.size() < (size_t)DosBlockRoom + 3 * TextBlockSize) large += numbered;
    const std::string texts[] = {
        "a\r\nb\r\nc", numbered, "x\r\n" + std::string(700, 'L') + "\r\n" + numbered, large,
    };
    for (const std::string& bytes : texts) {
        WriteFile("FONTS/IN.TXT", bytes);
        TextFile file;
        ShortText line;
        std::vector<std::pair<uint32_t, std::string>> lines;
        OpenTextForReading(file, T("C:\\FONTS\\IN.TXT"));
        while (!TextAtEnd(file)) {
            uint32_t at = TextPosition(file);
            ReadTextLine(file, line);
            lines.emplace_back(at, S(line));
        }
        CloseTextFile(file);
        for (size_t from = 0; from < lines.size(); from += 1 + lines.size() / 17) {
            for (size_t read : {from, from + 1, from + 40, lines.size()}) {
                SCOPED_TRACE(std::to_string(bytes.size()) + " bytes: back to line " +
                             std::to_string(from) + " after " + std::to_string(read));
                OpenTextForReading(file, T("C:\\FONTS\\IN.TXT"));
                for (size_t k = 0; k < read && !TextAtEnd(file); k++) ReadTextLine(file, line);
                ReturnToPosition(file, T("C:\\FONTS\\IN.TXT"), lines[from].first);
                for (size_t k = from; k < from + 3 && k < lines.size(); k++) {
                    ASSERT_FALSE(TextAtEnd(file));
                    ReadTextLine(file, line);
                    EXPECT_EQ(S(line), lines[k].second);
                }
                CloseTextFile(file);
            }
        }
    }
}

// A rewrite copies a long line as its first 255 bytes and then its tail; a
// reader that does not want the tail goes on with the next line.
// A rewound text reads as from a fresh open, whether its first block held it
// whole (the block is read again without DOS) or not, after any part was read.
TEST_F(TextFileTest, RewindReadsTheTextAgainFromItsStart) {
    const std::string longLine(600, 'L');
    const std::string texts[] = {
        "",
        "a\r\n" + longLine + "\r\nb",
        "one\r\ntwo\x1a" + Filler(2 * TextBlockSize),  // whole before its Ctrl-Z
        Filler(TextBlockSize - 1),
        Filler(TextBlockSize),
        Filler(TextBlockSize + 5) + "\r\n" + longLine,
    };
    for (const std::string& bytes : texts) {
        for (size_t before : {0, 1, 2, 100000}) {
            SCOPED_TRACE(std::to_string(bytes.size()) + " bytes, " + std::to_string(before) +
                         " lines read before");
            WriteFile("FONTS/IN.TXT", bytes);
            TextFile file;
            ShortText line;
            OpenTextForReading(file, T("C:\\FONTS\\IN.TXT"));
            for (size_t i = 0; i < before && !TextAtEnd(file); i++) ReadTextLine(file, line);
            RewindTextFile(file, T("C:\\FONTS\\IN.TXT"));
            std::vector<std::string> lines;
            while (!TextAtEnd(file)) {
                ReadTextLine(file, line);
                lines.push_back(S(line));
            }
            CloseTextFile(file);
            EXPECT_EQ(lines, ReferenceShortLines(bytes));
        }
    }
}

TEST_F(TextFileTest, LongLineTailCopiedOrSkipped) {
    std::string longLine;
    for (int i = 0; i < 700; i++) longLine += (char)('0' + i % 10);
    WriteFile("FONTS/IN.TXT", std::string(300, 'h') + "\r\n" + longLine + "\r\nshort\r\n" + longLine + "\r\n");
    TextFile in;
    ShortText line;
    OpenTextForReading(in, T("C:\\FONTS\\IN.TXT"));
    SafeFile& out = NewOutput();
    ReadTextLine(in, line);
    ReadTextLine(in, line);
    EXPECT_EQ(S(line), longLine.substr(0, 255));
    WriteTextPiece(out, line);
    CopyLineTail(in, out);
    EndTextLine(out);
    ReadTextLine(in, line);
    EXPECT_EQ(S(line), "short");
    CopyLineTail(in, out);  // a short line has no tail: nothing is written
    WriteTextLine(out, line);
    ReadTextLine(in, line);  // this tail is skipped
    EXPECT_EQ(S(line), longLine.substr(0, 255));
    EXPECT_TRUE(TextAtEnd(in));
    CloseTextFile(in);
    FinishSafeFile(out);
    EXPECT_EQ(ReadFile("FONTS/OUT.TXT"), longLine + "\r\nshort\r\n");
}

TEST_F(TextFileTest, WrittenLinesEndInCrLfWithoutCtrlZ) {
    SafeFile& out = NewOutput();
    WriteTextLine(out, T("[fonts]"));
    WriteTextLine(out, T(""));
    WriteTextPiece(out, T("a="));
    WriteTextPiece(out, T("b"));
    EndTextLine(out);
    for (int i = 0; i < 300; i++) WriteTextLine(out, T(std::string(255, 'x')));
    FinishSafeFile(out);
    std::string expected = "[fonts]\r\n\r\na=b\r\n";
    for (int i = 0; i < 300; i++) expected += std::string(255, 'x') + "\r\n";
    EXPECT_EQ(ReadFile("FONTS/OUT.TXT"), expected);
}

TEST_F(TextFileTest, FailuresEndTheRun) {
    EXPECT_RUN_ERROR(
        {
            TextFile file;
            OpenTextForReading(file, T("C:\\FONTS\\NONE.TXT"));
        },
        2, "002");
    EXPECT_RUN_ERROR(
        BeginSafeFile(T("C:\\NODIR\\OUT.TXT"), SafeWriteRule::InPlaceWhenNew, "Open", "Write"), 3,
        "003");
    WriteFile("FONTS/IN.TXT", "a\r\nb\r\n");
    EXPECT_RUN_ERROR(
        {
            TextFile file;
            ShortText line;
            OpenTextForReading(file, T("C:\\FONTS\\IN.TXT"));
            CloseTextFile(file);
            ReadTextLine(file, line);
        },
        103, "103");
}

}  // namespace
