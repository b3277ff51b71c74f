// plan_test.cpp: which Hebrew pair Netscape can take, and the plan shown before
// the question: the fonts Windows gets, the pair Netscape gets, or why not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/plan.h"
#include "model/catalogue.h"
#include "model/run_state.h"
#include "tests/unit/run_support.h"

namespace {

TEST_F(RunTest, FontPairAvailable) {
    struct Case {
        std::string rows;
        int first, result;
    } cases[] = {
        // Each font found here (to be installed) or installed already.
        {"FF----", 1, 1}, {"II----", 1, 1}, {"FI----", 1, 1}, {"IF----", 1, 1}, {"F-----", 1, 0},
        {"-F----", 1, 0}, {"------", 1, 0}, {"-FF---", 1, 0}, {"-FF---", 3, 0}, {"--FF--", 3, 3},
        {"--II--", 3, 3}, {"--FI--", 3, 3}, {"----FF", 5, 5}, {"----II", 5, 5}, {"----IF", 5, 5},
        {"FFFF--", 5, 0}, {"-I--I-", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows + " " + std::to_string(c.first));
        SetRows(c.rows);
        EXPECT_EQ(FontPairAvailable((int16_t)c.first), c.result);
    }
}

TEST_F(RunTest, PlanInstallation) {
    auto windows = [](std::vector<int> rows) {
        std::string out = "Going to install these on  Windows:\r\n";
        int n = 0;
        for (int row : rows) out += std::to_string(++n) + ") " + S(DisplayName((int16_t)row)) + "\r\n";
        return out;
    };
    const std::string noWindows = "No hebrew fonts are going to be installed on your Windows.\r\n";
    const std::string noNetscape = "No fonts to install on Netscape\r\n";
    const std::string cannot = "Going to install  Cannot Find Font !!\r\n";
    auto pair = [](const char* name) { return "Going to install  " + std::string(name) + "  on Netscape.\r\n"; };
    struct Case {
        std::string rows;
        bool netscapeDue;
        std::string console;
        bool windowsDue;
        int pair;
    } cases[] = {
        {"FF----", true, windows({1, 2}) + pair("Dururerur and Zozizire"), true, 1},
        {"IIIIII", true, noWindows + pair("Dururerur and Zozizire"), false, 1},
        {"IIFF--", true, windows({3, 4}) + pair("Dururerur and Zozizire"), true, 1},  // catalogue order decides
        {"--FF--", true, windows({3, 4}) + pair("ElroNet"), true, 3},
        {"--II--", true, noWindows + pair("ElroNet"), false, 3},
        {"IF--FF", true, windows({2, 5, 6}) + pair("Dururerur and Zozizire"), true, 1},
        {"-I--FF", true, windows({5, 6}) + pair("Dud Avoriv"), true, 5},
        {"-FF---", true, windows({2, 3}) + cannot, true, 0},
        {"-F--F-", true, windows({2, 5}) + cannot, true, 0},
        {"FFFFFF", true, windows({1, 2, 3, 4, 5, 6}) + pair("Dururerur and Zozizire"), true, 1},
        {"------", true, noWindows + cannot, false, 0},
        {"FF----", false, windows({1, 2}) + noNetscape, true, 0},
        {"------", false, noWindows + noNetscape, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows + (c.netscapeDue ? " due" : ""));
        SetRows(c.rows);
        WindowsChangeDue = false;
        NetscapeChangeDue = c.netscapeDue;
        NetscapeFontPair = 0;
        Console.clear();
        PlanInstallation();
        EXPECT_EQ(Console, c.console);
        EXPECT_EQ(WindowsChangeDue, c.windowsDue);
        EXPECT_EQ(NetscapeChangeDue, c.netscapeDue && c.pair != 0);  // no pair: nothing to write
        EXPECT_EQ(NetscapeFontPair, c.pair);
        EXPECT_EQ(Rows(), c.rows);
    }
}

}  // namespace
