// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/ascii_text.h"

namespace quorvel {
namespace {

TEST(AsciiText, OnlyLatinLettersFoldAndLengthsMustMatch) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"PulseTime", "PULSETIME", true},
        {"pulsetime", "PulseTime", true},
        {"PulseTime", "PulseTim", false},
        {"", "", true},
        {"Ł", "ł", false},    // multi-byte letters are not folded
        {"a[", "A{", false},  // '[' and '{' are 32 apart but not letters
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameIgnoringCase(c.a, c.b), c.same) << c.a << " / " << c.b;
        // Putting "x" before a turns the equality row into a suffix row with the same answer:
        // "xPulseTime" does not end with "PulseTim", and the empty suffix matches.
        EXPECT_EQ(EndsWithIgnoringCase(std::string("x") + c.a, c.b), c.same) << c.a;
    }
    // A text shorter than the suffix is a plain no, without reading before its start.
    EXPECT_FALSE(EndsWithIgnoringCase("olt", ".volt"));
    EXPECT_EQ(AsciiLower("A.VOLT Ł"), "a.volt Ł");
    EXPECT_EQ(WithExtension("pomiar.VOLT", ".volt"), "pomiar.VOLT");
    // A different extension is kept and the wanted one is added after it, not put in its place.
    EXPECT_EQ(WithExtension("pomiar.vol", ".volt"), "pomiar.vol.volt");
}

}  // namespace
}  // namespace quorvel
