// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/text_import.h"

namespace quorvel {
namespace {

using Status = TextImportResult::Status;

// An empty t means that the text has no time column, so the result must have both an empty time
// vector and hasTime false.
TEST(TextImport, LayoutsSeparatorsAndDecimalMarks) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<double> e, i, t;
    };
    // A comma can be a separator or a decimal mark, depending on the rest of the line: "1,5 2,5"
    // is the point (1.5, 2.5), while "1, 2" is the point (1, 2). With three columns time comes
    // first, and the byte order mark before the header must not disturb the parsing.
    const Case cases[] = {
        {"comma, header",
         "potential,current\n-500.5,0.25\n-499,1e-3\n",
         {-500.5, -499},
         {0.25, 0.001},
         {}},
        {"semicolon, decimal comma, CR LF",
         "E;I\r\n-500,5;0,25\r\n-499;1\r\n",
         {-500.5, -499},
         {0.25, 1},
         {}},
        {"tab", "E\tI\n1.5\t2\n3\t-4.25\n", {1.5, 3}, {2, -4.25}, {}},
        {"own column text",
         "-900.00000      0.12000\n-895.00000      0.12513\n",
         {-900, -895},
         {0.12, 0.12513},
         {}},
        {"spaces, decimal comma", "1,5 2,5\n3,5 4\n", {1.5, 3.5}, {2.5, 4}, {}},
        {"comma and space between integers", "1, 2\n3, 4\n", {1, 3}, {2, 4}, {}},
        {"three columns of a data package",
         "\xEF\xBB\xBFtime / ms,potential / mV,current / µA\n0,-500,1\n40,-498,2\n",
         {-500, -498},
         {1, 2},
         {0, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextImportResult r = ParseCurveText(c.text);
        // Stops here on a refusal, since the columns mean nothing then, and prints the line the
        // parser complained about.
        ASSERT_EQ(r.status, Status::Ok) << r.line;
        EXPECT_EQ(r.potential, c.e);
        EXPECT_EQ(r.current, c.i);
        EXPECT_EQ(r.time, c.t);
        EXPECT_EQ(r.hasTime, !c.t.empty());
    }
}

TEST(TextImport, TheFirstLineThatIsNotAPointIsNamed) {
    struct Case {
        const char* name;
        std::string text;
        Status status;
        int line;
    };
    const Case cases[] = {
        {"word in data", "E;I\n1;2\n3;x\n", Status::BadLine, 3},
        {"second header", "E;I\nE;I\n1;2\n", Status::BadLine, 2},
        {"one column", "1\n", Status::BadLine, 1},
        {"four columns", "1;2;3;4\n", Status::BadLine, 1},
        {"column count changes", "1;2\n\n1;2;3\n", Status::BadLine, 3},
        {"separator changes", "1,5;2\n3\t4\n", Status::BadLine, 2},
        {"not finite", "E;I\n1;inf\n", Status::BadLine, 2},
        {"header only", "E;I\n\n", Status::NoPoints, 0},
        {"empty", "", Status::NoPoints, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextImportResult r = ParseCurveText(c.text);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.line, c.line);
    }
}

}  // namespace
}  // namespace quorvel
