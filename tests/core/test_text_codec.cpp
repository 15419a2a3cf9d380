// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/text_codec.h"

namespace quorvel {
namespace {

// Checks the conversion between UTF-8 and the single-byte Windows-1250 code page in both
// directions, and the helpers that measure and cut UTF-8 text by characters.
TEST(TextCodec, PolishLettersRoundTripThroughWindows1250) {
    const std::string polish = "Zażółć gęślą jaźń ĄĆĘŁŃÓŚŹŻ µ";
    const std::string bytes = Utf8ToCp1250(polish);
    EXPECT_EQ(bytes.size(), Utf8Length(polish));
    EXPECT_EQ(static_cast<unsigned char>(Utf8ToCp1250("ą")[0]), 0xB9);
    EXPECT_EQ(static_cast<unsigned char>(Utf8ToCp1250("Ł")[0]), 0xA3);
    EXPECT_EQ(static_cast<unsigned char>(Utf8ToCp1250("µ")[0]), 0xB5);
    EXPECT_EQ(Cp1250ToUtf8(bytes), polish);
}

TEST(TextCodec, MissingCharactersBecomeQuestionMarks) {
    // The expected literal is split because a hex escape takes in every hex digit after it, and b
    // is one.
    EXPECT_EQ(Utf8ToCp1250("a€b"),
              "a\x80"
              "b");  // the euro sign exists in Windows-1250
    // One question mark stands for a whole character, not for each of its three bytes.
    EXPECT_EQ(Utf8ToCp1250("日本"), "??");
    EXPECT_EQ(Utf8ToCp1250("x\xFFy"), "x?y");  // malformed UTF-8
    EXPECT_EQ(Cp1250ToUtf8("\x81"), "?");      // unassigned byte
}

TEST(TextCodec, LengthAndTruncationCountCharacters) {
    EXPECT_EQ(Utf8Length("łódź"), 4U);
    // The six characters kept take nine bytes, so a cut by bytes would split the word.
    EXPECT_EQ(Utf8Truncate("źdźbło trawy", 6), "źdźbło");
    EXPECT_EQ(Utf8Truncate("ab", 12), "ab");
    EXPECT_EQ(Utf8Truncate("", 3), "");
}

}  // namespace
}  // namespace quorvel
