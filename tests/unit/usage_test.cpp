// usage_test.cpp: which command tails ask for the usage screen.
#include <gtest/gtest.h>

#include "app/usage.h"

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

}  // namespace
