// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "evaluation/substance_table.h"

namespace quorvel {
namespace {

// Pins what the JSON reader accepts and refuses, that written JSON reads back to the same values
// and the same text, and that a substance table survives encoding and decoding. Both readers
// answer with an optional, the JSON value or the table, so a refusal shows as an empty one. The
// tests share no state and need no order between them.
TEST(Json, StrictParserRefusesWhatIsNotJson) {
    struct Case {
        const char* text;
        bool ok;
    };
    // The two accepted texts cover an escaped surrogate pair and a leading UTF-8 byte order mark.
    // 1e999 is well-formed as a number but too large for a double, so it is refused rather than
    // read as infinity.
    const Case cases[] = {
        {R"({"a": [1, -2.5e3, true, null, "z\u00f3\ud83d\ude00"]})", true},
        {"\xEF\xBB\xBF[]", true},
        {"[1,]", false},
        {"{\"a\":1,\"a\":2}", false},  // duplicate member
        {"[01]", false},
        {"[1e999]", false},
        {"[\"\\ud800\"]", false},   // lone surrogate
        {"[\"\xC3\x28\"]", false},  // broken UTF-8
        {"[\"\xC0\xAF\"]", false},  // overlong
        {"[\"a\nb\"]", false},      // raw control character
        {"{} x", false},
        {"[NaN]", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseJson(c.text).value.has_value(), c.ok) << c.text;
    // The brackets balance in both texts, so only the depth can decide: 64 nested arrays pass and
    // 65 do not.
    EXPECT_FALSE(ParseJson(std::string(65, '[') + std::string(65, ']')).value);
    EXPECT_TRUE(ParseJson(std::string(64, '[') + std::string(64, ']')).value);
}

TEST(Json, WrittenTextReadsBackTheSame) {
    JsonValue root = JsonValue::Object();
    root.Set("name", "Ołów \"Pb\"\t\x01");
    // The sum is 0.30000000000000004 as a double, so a writer that rounded it to 0.3 would fail
    // the exact comparison below.
    root.Set("x", 0.1 + 0.2);
    root.Set("n", -7);
    JsonValue list = JsonValue::Array();
    list.Append(JsonValue());
    list.Append(false);
    root.Set("list", std::move(list));
    const auto back = ParseJson(WriteJson(root));
    ASSERT_TRUE(back.value);
    EXPECT_EQ(back.value->Find("name")->AsString(), "Ołów \"Pb\"\t\x01");
    EXPECT_EQ(back.value->Find("x")->AsNumber(), 0.1 + 0.2);
    EXPECT_EQ(back.value->Find("n")->AsNumber(), -7);
    EXPECT_TRUE(back.value->Find("list")->Items().at(0).IsNull());
    // Equal text also covers what is not checked singly, such as the false in the list and the
    // order of the members.
    EXPECT_EQ(WriteJson(back.value.value()), WriteJson(root));
}

TEST(SubstanceTable, RoundTripAndStrictRefusals) {
    SubstanceTable table;
    Substance cd;
    cd.name = "Kadm";
    cd.potential = -600.5;
    cd.halfWindow = 60;
    cd.minHeight = 0.02;
    // Copied from cd, so the -600.5 expected of the second substance below comes from here.
    Substance pb = cd;
    pb.name = "Ołów";
    pb.shape = substance_shape::Wave;
    pb.calibrationFile = "pb.cal";
    pb.calibrationMethod = 0;
    table.substances = {cd, pb};
    const auto back = DecodeSubstanceTable(EncodeSubstanceTable(table));
    ASSERT_TRUE(back.table) << back.error;
    ASSERT_EQ(back.table->substances.size(), 2u);
    const Substance& b = back.table->substances[1];
    EXPECT_EQ(b.name, "Ołów");
    EXPECT_EQ(b.potential, -600.5);
    EXPECT_EQ(b.shape, substance_shape::Wave);
    EXPECT_EQ(b.calibrationFile, "pb.cal");
    EXPECT_EQ(b.calibrationMethod, 0);
    EXPECT_TRUE(back.table->substances[0].calibrationFile.empty());

    // The head leaves the array and the outer object open, and good has no braces, so each case
    // can add or cut members before closing the text.
    const std::string head = R"({"format":"quorvel-substances","version":1,"substances":[)";
    const std::string good =
        R"("name":"A","potential_mV":-500,"halfWindow_mV":50,"minHeight_uA":0,"shape":"peak")";
    // Shows that head and good are valid together, so that the refusals below come from the change
    // each text makes.
    EXPECT_TRUE(DecodeSubstanceTable(head + "{" + good + "}]}").table);
    // The shape case cuts the last 6 characters of good, which are "peak" with its quotes, and
    // puts "hill" there.
    for (
        const std::string& bad : std::vector<std::string>{
            head + "{" + good + R"(,"colour":1}]})",  // unknown member
            head +
                R"({"name":"A","potential_mV":-500,"halfWindow_mV":0,"minHeight_uA":0,"shape":"peak"}]})",
            head +
                R"({"name":"A","potential_mV":"-500","halfWindow_mV":5,"minHeight_uA":0,"shape":"peak"}]})",
            head + "{" + good.substr(0, good.size() - 6) + R"("hill"}]})",  // shape
            R"({"format":"quorvel-substances","version":2,"substances":[]})",
            R"({"format":"other","version":1,"substances":[]})",
            head + "{" + good + "}]",  // truncated
        })
        EXPECT_FALSE(DecodeSubstanceTable(bad).table) << bad;
}

}  // namespace
}  // namespace quorvel
