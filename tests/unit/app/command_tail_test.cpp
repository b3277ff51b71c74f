// command_tail_test.cpp: which command tails ask for the usage screen and for the
// uninstall, and which hold a switch the program does not take.
#include <gtest/gtest.h>

#include <string>

#include "app/command_tail.h"
#include "tests/unit/unit_support.h"

namespace {

TEST(UsageTest, OnlyTheWordSlashQuestionMarkAsks) {
    const struct {
        const char* tail;
        bool asks;
    } cases[] = {
        {" /?", true},        {"/?", true},      {"\t/?  ", true},    {" x /?", true},
        {" /? x", true},      {"", false},       {" ", false},        {" /", false},
        {" ?", false},        {" /??", false},   {" x/?", false},     {" /?x", false},
        {" -?", false},       {" /h", false},
    };
    for (const auto& c : cases) EXPECT_EQ(AsksForUsage(c.tail), c.asks) << "[" << c.tail << "]";
}

TEST(UsageTest, SlashUInEitherCaseAsksForTheUninstall) {
    const struct {
        const char* tail;
        bool asks;
    } cases[] = {
        {" /U", true}, {"/u", true}, {" x /U y", true}, {"", false},
        {" /UU", false}, {" U", false}, {" /?", false}, {" x/U", false},
    };
    for (const auto& c : cases) EXPECT_EQ(AsksForUninstall(c.tail), c.asks) << "[" << c.tail << "]";
}

// A word that begins with "/" or "-" is a switch; the first one that is none of
// "/?", "/U", "/u" is named. Words without a switch character are ignored.
TEST(UsageTest, EveryOtherSwitchIsNamed) {
    const struct {
        const char* tail;
        const char* unknown;
    } cases[] = {
        {"", ""},           {" /U", ""},          {" /u /?", ""},        {" FONTS x/U", ""},
        {" /X", "/X"},      {" -U", "-U"},        {" /U/X", "/U/X"},     {" /h", "/h"},
        {" -?", "-?"},      {" /", "/"},          {" -", "-"},           {" /UU", "/UU"},
        {" /U /X", "/X"},   {"\t/? -h /X", "-h"}, {" A /x B", "/x"},      {" /?/U", "/?/U"},
    };
    for (const auto& c : cases) EXPECT_EQ(S(UnknownSwitch(c.tail)), c.unknown) << "[" << c.tail << "]";
}

}  // namespace
