// command_tail_test.cpp: which command tails ask for the usage screen and for the
// uninstall.
#include <gtest/gtest.h>

#include "app/command_tail.h"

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

}  // namespace
