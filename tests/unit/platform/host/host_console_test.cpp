// host_console_test.cpp: the UTF-8 form of the host console, byte by byte: every
// CP862 byte as glibc's own CP862 table has it, runs of Hebrew letters between
// LEFT-TO-RIGHT OVERRIDE and POP DIRECTIONAL FORMATTING, LEFT-TO-RIGHT MARK at the
// start of each line that holds Hebrew however the line is written in pieces, CR LF
// as LF even when the two come in separate writes, and the raw form untouched.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "platform/host/host_console.h"
#include "platform/host/host_setup.h"
#include "platform/platform.h"

namespace {

const std::string Lrm = "\xE2\x80\x8E", Lro = "\xE2\x80\xAD", Pdf = "\xE2\x80\xAC";

// One CP862 byte in UTF-8, by glibc's converter (an oracle apart from the program's table).
std::string Iconv862(unsigned char byte) {
    iconv_t cd = iconv_open("UTF-8", "CP862");
    char in[1] = {(char)byte}, out[8];
    char *from = in, *to = out;
    size_t left = 1, room = sizeof out;
    iconv(cd, &from, &left, &to, &room);
    iconv_close(cd);
    return std::string(out, to);
}

// The UTF-8 form of writes to the console, one call per piece; an empty piece
// stands for a key read there, which writes out what waits. Then the end.
std::string Shown(const std::vector<std::string>& pieces, bool utf8 = true) {
    std::string seen;
    HostSetConsoleUtf8(utf8);
    HostCaptureConsole(&seen);
    for (const std::string& p : pieces) {
        if (p.empty()) {
            HostSetKeys("N");
            DosReadKey();
            HostSetKeys("");
        }
        DosWriteConsole(p.data(), (uint16_t)p.size());
    }
    FinishConsoleOutput();
    HostCaptureConsole(nullptr);
    HostSetConsoleUtf8(false);
    return seen;
}

TEST(HostConsoleTest, EveryHighByteAsTheCodePageHasIt) {
    for (int b = 0x80; b <= 0xFF; b++) {
        std::string expected = Iconv862((unsigned char)b);
        if (b <= 0x9A) expected = Lrm + Lro + expected + Pdf;  // a Hebrew letter
        EXPECT_EQ(Shown({std::string(1, (char)b)}), expected) << "byte " << b;
    }
}

TEST(HostConsoleTest, HebrewRunsAndLineEnds) {
    const std::string alef = "\x80", bet = "\x81", tav = "\x9A";
    const std::string a = "\xD7\x90", b = "\xD7\x91", t = "\xD7\xAA";
    struct Case {
        const char* what;
        std::vector<std::string> pieces;
        std::string shown;
    } cases[] = {
        {"one run between Latin text", {"x " + alef + bet + tav + " y"}, Lrm + "x " + Lro + a + b + t + Pdf + " y"},
        {"words are runs of their own", {alef + " " + bet}, Lrm + Lro + a + Pdf + " " + Lro + b + Pdf},
        {"a run ends with its write", {alef, bet}, Lrm + Lro + a + Pdf + Lro + b + Pdf},
        {"a run ends at a line end", {alef + "\r\n"}, Lrm + Lro + a + Pdf + "\n"},
        {"the mark before the line's first piece", {"  *", " x ", alef + "\r\n"},
         Lrm + "  * x " + Lro + a + Pdf + "\n"},
        {"each line with Hebrew its mark, none without", {"ab\r\nc" + alef + "\r\nd\r\n", bet},
         "ab\n" + Lrm + "c" + Lro + a + Pdf + "\nd\n" + Lrm + Lro + b + Pdf},
        {"a CR inside a line does not end it", {"ab\r", alef}, Lrm + "ab\r" + Lro + a + Pdf},
        {"a key read writes the held start out unmarked", {"Y/N? ", "", alef + "\r\n" + bet},
         "Y/N? " + Lro + a + Pdf + "\n" + Lrm + Lro + b + Pdf},
        {"a line too long to hold keeps no mark", {std::string(1100, 'x') + alef},
         std::string(1100, 'x') + Lro + a + Pdf},
        {"CR LF in one write", {"ab\r\ncd\r\n"}, "ab\ncd\n"},
        {"CR and LF in two writes", {"ab\r", "\ncd"}, "ab\ncd"},
        {"a CR without LF stays", {"ab\rcd", "\r", "x"}, "ab\rcd\rx"},
        {"the other high bytes are no run", {"\x9B\xB0"}, "\xC2\xA2\xE2\x96\x91"},
    };
    for (const Case& c : cases) EXPECT_EQ(Shown(c.pieces), c.shown) << c.what;
    EXPECT_EQ(Shown({"ab\r\n" + alef + "\xB0"}, false), "ab\r\n" + alef + "\xB0") << "raw";
}

}  // namespace
