// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyzer/series_program.h"

namespace quorvel {
namespace {

// An entry line with every slot key and no closing brace, or with `slots` of them.
std::string SlotLine(int slots, bool brace) {
    std::string line = "{";
    // Keys count from nr0, so 62 slots end at nr61, the last one the reader takes; nr62 is already
    // out of limit.
    for (int s = 0; s < slots; ++s) line += "nr" + std::to_string(s) + ":\"" + "7\";";
    return brace ? line + "}" : line;
}

// One file text with the status and entry count it must give. In the table every status other than
// Ok goes with 0 entries.
struct ReadCase {
    const char* what;
    std::string text;
    SeriesReadStatus status;
    int entries;
};

TEST(SeriesProgramReader, StatusAndEntryCountFollowTheFileText) {
    const std::string scene = "{nr0:\"0\";}\n";
    // Limits are tried on both sides where the edge matters: 50 repetitions pass and 51 do not,
    // and a line may lack its closing brace with 62 slot keys but not with 61.
    const std::vector<ReadCase> cases = {
        {"empty file", "", SeriesReadStatus::Empty, 0},
        {"format line only", "1:1\n", SeriesReadStatus::Empty, 0},
        {"one entry line", "1:1\n" + scene, SeriesReadStatus::Ok, 1},
        {"CRLF lines", "1:1\r\n{nr0:\"0\";}\r\n{*:\"3\";}\r\n", SeriesReadStatus::Ok, 2},
        {"third character 0", "1:0\n" + scene, SeriesReadStatus::WrongFormat, 0},
        {"blank after the format", "1:1 \n" + scene, SeriesReadStatus::WrongFormat, 0},
        {"reading stops at an empty line", "1:1\n" + scene + "\n{bad\n", SeriesReadStatus::Ok, 1},
        {"no opening brace", "1:1\nnr0:\"0\";}\n", SeriesReadStatus::BadLine, 0},
        {"unknown key", "1:1\n{colour:\"red\";}\n", SeriesReadStatus::BadLine, 0},
        {"bare nr key", "1:1\n{nr:\"1\";}\n", SeriesReadStatus::BadLine, 0},
        {"pair without semicolon", "1:1\n{nr0:\"1\"}\n", SeriesReadStatus::BadLine, 0},
        {"text after the brace", "1:1\n{nr0:\"1\";} \n", SeriesReadStatus::BadLine, 0},
        {"61 slot keys without brace", "1:1\n" + SlotLine(61, false) + "\n",
         SeriesReadStatus::BadLine, 0},
        {"62 slot keys without brace", "1:1\n" + SlotLine(62, false) + "\n", SeriesReadStatus::Ok,
         1},
        {"slot 62", "1:1\n{nr62:\"1\";}\n", SeriesReadStatus::OutOfLimit, 0},
        {"negative slot", "1:1\n{nr-1:\"1\";}\n", SeriesReadStatus::OutOfLimit, 0},
        {"51 repetitions", "1:1\n{*:\"51\";}\n", SeriesReadStatus::OutOfLimit, 0},
        {"50 repetitions", "1:1\n{*:\"50\";}\n", SeriesReadStatus::Ok, 1},
        {"delay 10000", "1:1\n{cdelay:\"10000\";}\n", SeriesReadStatus::OutOfLimit, 0},
        {"first delay 10000", "1:1\n{cfirstdelay:\"10000\";}\n", SeriesReadStatus::OutOfLimit, 0},
        {"name of 10", "1:1\n{cname:\"ABCDEFGHIJ\";}\n", SeriesReadStatus::OutOfLimit, 0},
        {"comment of 51", "1:1\n{ccomment:\"" + std::string(51, 'x') + "\";}\n",
         SeriesReadStatus::OutOfLimit, 0},
    };
    for (const ReadCase& c : cases) {
        const SeriesReadResult r = ReadSeriesProgram(c.text);
        // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the label
        // tells which text failed.
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(static_cast<int>(r.entries.size()), c.entries) << c.what;
    }
}

TEST(SeriesProgramReader, LimitsOnEntriesAndProgramLengthRefuseTheFile) {
    std::string values;
    // The values 0 to 1200 make 1201 numbers; the comma goes before each one except the first, so
    // the list has no empty item.
    for (int i = 0; i < 1201; ++i) values += (i ? "," : "") + std::to_string(i);
    const SeriesReadResult longProgram =
        ReadSeriesProgram("1:1\n{nr0:\"0\";}\n{potentialProgram:\"" + values + "\";}\n");
    EXPECT_EQ(longProgram.status, SeriesReadStatus::ProgramTooLong);
    // Lines are counted from 1 and the format line is included: format 1, plain entry 2, long
    // program 3.
    EXPECT_EQ(longProgram.lineNumber, 3);
    EXPECT_TRUE(longProgram.entries.empty());

    std::string file = "1:1\n";
    // A file filled exactly to the maximum must still be read, which pins the limit as inclusive
    // before one more line is added.
    for (int i = 0; i < kSeriesMaxEntries; ++i) file += "{*:\"1\";}\n";
    EXPECT_EQ(ReadSeriesProgram(file).status, SeriesReadStatus::Ok);
    EXPECT_EQ(ReadSeriesProgram(file).entries.size(), static_cast<size_t>(kSeriesMaxEntries));
    const SeriesReadResult tooMany = ReadSeriesProgram(file + "{*:\"1\";}\n");
    EXPECT_EQ(tooMany.status, SeriesReadStatus::TooManyEntries);
    EXPECT_EQ(tooMany.lineNumber, kSeriesMaxEntries + 2);
}

TEST(SeriesProgramReader, EntryTakesEveryKeyAndKeepsDefaultsOtherwise) {
    // The bytes \xB9 and \xF3 are single-byte letters as in Windows-1250 and must come back as ą
    // and ó. The b after \xF3 is written \x62 because a plain b is a hex digit and would be taken
    // into the escape.
    const SeriesReadResult r = ReadSeriesProgram(
        "1:1\n"
        "{mesname:\"scena\";nr5:\"3\";}\n"
        "{nr9:\"-150\";nr13:\"  20ms\";nr16:\"x\";*:\"3\";cdelay:\"5\";cfirstdelay:\"+7\";"
        "bwaitinput:\"2\";fname:\"wyniki/a\";cname:\"STD\xB9\";ccomment:\"pr\xF3\x62ka 1\";"
        "mesname:\"Pb i Cd\";potentialProgram:\"100,-50,65636\";}\n"
        "{bwaitinput:\"0\";}\n");
    // Both checks must stop the test on failure, since the code below indexes three entries.
    ASSERT_EQ(r.status, SeriesReadStatus::Ok);
    ASSERT_EQ(r.entries.size(), 3u);
    // The first entry is read, but its measurement name is not kept.
    EXPECT_EQ(r.entries[0].measurementName, "");
    EXPECT_EQ(r.entries[0].values[5], 3);

    const SeriesEntry& e = r.entries[1];
    EXPECT_EQ(e.values[9], -150);
    // Leading blanks and the trailing unit are ignored, so "  20ms" gives 20, while "x" in slot 16
    // has no digits and gives 0.
    EXPECT_EQ(e.values[13], 20);
    EXPECT_EQ(e.values[16], 0);
    // Slots 3, 6 and 8 are not named on the line, so these are defaults, and they are 1 rather
    // than 0.
    EXPECT_EQ(e.values[3], 1);
    EXPECT_EQ(e.values[6], 1);
    EXPECT_EQ(e.values[8], 1);
    EXPECT_EQ(e.repetitions, 3);
    EXPECT_EQ(e.repetitionDelay, 5);
    EXPECT_EQ(e.firstDelay, 7);
    EXPECT_TRUE(e.waitForUser);
    EXPECT_EQ(e.fileName, "wyniki/a");
    EXPECT_EQ(e.curveName, "STDą");
    EXPECT_EQ(e.comment, "próbka 1");
    EXPECT_EQ(e.measurementName, "Pb i Cd");
    // Program values are cut to 16 bits, not clamped: 65636 - 65536 = 100.
    EXPECT_EQ(e.potentialProgram, (std::vector<int16_t>{100, -50, 100}));

    const SeriesEntry& d = r.entries[2];
    // Comparing the whole entry shows that nothing carries over from the line before, such as its
    // names, delays or program; only the key given here differs from a fresh entry.
    EXPECT_EQ(d, [] {
        SeriesEntry defaults;
        defaults.waitForUser = false;
        return defaults;
    }());
    // The default names are spelled out because the comparison above would hold whatever the
    // defaults were.
    EXPECT_EQ(d.fileName, "./seria_pomiarow.vol");
    EXPECT_EQ(d.curveName, "USER");
}

TEST(SeriesProgramReader, IntegersAreReadFromTheStartOfTheText) {
    // Blanks or a tab may come first, then one sign directly followed by digits, and reading stops
    // at the first other character. Hence "- 5" gives 0 and "12 34" gives 12. Numbers too large
    // for 32 bits stop at the nearest limit instead of wrapping.
    const std::vector<std::pair<const char*, int32_t>> cases = {
        {"42", 42},    {"  -7", -7},
        {"+3x", 3},    {"", 0},
        {"abc", 0},    {"- 5", 0},
        {"12 34", 12}, {"99999999999", INT32_MAX},
        {"\t8", 8},    {"-99999999999", INT32_MIN},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(SeriesInteger(text), value) << text;
}

TEST(SeriesProgram, AdvanceRepeatsEntriesThenEnds) {
    SeriesProgram p;
    // Entry 0 is never measured, so the run starts at entry 1 and visits it three times before
    // entry 2.
    p.entries.resize(3);
    p.entries[1].repetitions = 3;
    p.entries[1].firstDelay = 4;
    p.entries[1].repetitionDelay = 2;
    p.entries[2].repetitions = 1;
    ASSERT_TRUE(p.GoToFirstMeasured());
    std::vector<std::pair<int, int>> measured;  // (entry, delay)
    // GoToFirstMeasured has already placed the program on an entry, so that one is recorded before
    // the first Advance.
    do {
        measured.emplace_back(p.current, p.DelayBeforeMeasurement());
    } while (p.Advance());
    // The first delay applies to the first repetition only: entry 1 waits 4, then 2 and 2, and
    // entry 2 has the default delay of 0.
    EXPECT_EQ(measured, (std::vector<std::pair<int, int>>{{1, 4}, {1, 2}, {1, 2}, {2, 0}}));
    EXPECT_EQ(p.total, 4);

    SeriesProgram sceneOnly;
    // A series with nothing after entry 0 has no measurement to start.
    sceneOnly.entries.resize(1);
    EXPECT_FALSE(sceneOnly.GoToFirstMeasured());
}

TEST(SeriesProgram, ApplyLeavesAccessoriesRawDataAndChannelsAlone) {
    SeriesEntry e;
    // Entry values are 1000 + s and the set holds -s, so each result shows its source: slot 10
    // must become 1010, while slot 50 must stay -50.
    for (int s = 0; s < kSeriesSlotCount; ++s) e.values[static_cast<size_t>(s)] = 1000 + s;
    CurveParams pulse{};
    for (int s = 0; s < kSlotCount; ++s) pulse[static_cast<size_t>(s)] = -s;
    ApplySeriesEntry(e, pulse);
    for (int s = 0; s < kSlotCount; ++s) {
        int32_t expected = 1000 + s;
        if (s == 8 || s == 50 || s == 51 || s == 52 || s == 60) expected = -s;
        // The flag is 0 because the entry has no potential program yet; slots 62 and 63 are
        // cleared rather than left at -62 and -63.
        if (s == slot::ProgramFlag || s == 62 || s == 63) expected = 0;
        // These two are set to 1 whatever the entry holds for them.
        if (s == slot::Averaging || s == slot::MeasurementMode) expected = 1;
        EXPECT_EQ(pulse[static_cast<size_t>(s)], expected) << "slot " << s;
    }
    // A single value is enough to count as a program and turn the flag on.
    e.potentialProgram = {5};
    ApplySeriesEntry(e, pulse);
    EXPECT_EQ(pulse[slot::ProgramFlag], 1);
}

}  // namespace
}  // namespace quorvel
