// host_console_test.cpp: the UTF-8 form of the host console, byte by byte: every
// CP862 byte as glibc's own CP862 table has it, runs of Hebrew letters between
// LEFT-TO-RIGHT OVERRIDE and POP DIRECTIONAL FORMATTING, CR LF as LF even when
// the two come in separate writes, and the raw form untouched.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "platform/host/host_setup.h"
#include "platform/platform.h"

namespace {

const std::string Lro = "\xE2\x80\xAD", Pdf = "\xE2\x80\xAC";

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

// The UTF-8 form of writes to the console, one call per piece.
std::string Shown(const std::vector<std::string>& pieces, bool utf8 = true) {
    std::string seen;
    HostSetConsoleUtf8(utf8);
    HostCaptureConsole(&seen);
    for (const std::string& p : pieces) DosWriteConsole(p.data(), (uint16_t)p.size());
    HostCaptureConsole(nullptr);
    HostSetConsoleUtf8(false);
    return seen;
}

TEST(HostConsoleTest, EveryHighByteAsTheCodePageHasIt) {
    for (int b = 0x80; b <= 0xFF; b++) {
        std::string expected = Iconv862((unsigned char)b);
        if (b <= 0x9A) expected = Lro + expected + Pdf;  // a Hebrew letter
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
        {"one run between Latin text", {"x " + alef + bet + tav + " y"}, "x " + Lro + a + b + t + Pdf + " y"},
        {"words are runs of their own", {alef + " " + bet}, Lro + a + Pdf + " " + Lro + b + Pdf},
        {"a run ends with its write", {alef, bet}, Lro + a + Pdf + Lro + b + Pdf},
        {"a run ends at a line end", {alef + "\r\n"}, Lro + a + Pdf + "\n"},
        {"CR LF in one write", {"ab\r\ncd\r\n"}, "ab\ncd\n"},
        {"CR and LF in two writes", {"ab\r", "\ncd"}, "ab\ncd"},
        {"a CR without LF stays", {"ab\rcd", "\r", "x"}, "ab\rcd\rx"},
        {"the other high bytes are no run", {"\x9B\xB0"}, "\xC2\xA2\xE2\x96\x91"},
    };
    for (const Case& c : cases) EXPECT_EQ(Shown(c.pieces), c.shown) << c.what;
    EXPECT_EQ(Shown({"ab\r\n" + alef + "\xB0"}, false), "ab\r\n" + alef + "\xB0") << "raw";
}

}  // namespace
