// SPDX-License-Identifier: GPL-3.0-or-later
// Option values are taken only when they are exactly what the option asks for, and the slots
// that measure --set changes pass the parameter dialogs' rules before anything is sent; names
// printed by info cannot shift its columns or drive the terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_test_support.h"
#include "core/curve_params.h"

namespace quorvel::test {
namespace {

// One command line that must fail. The message is searched for as a substring, so a row can give
// just the part that names the limits.
struct RefusedCase {
    std::vector<std::string> args;
    std::string message;  // must stand in stderr
};

TEST(CliStrictInput, MalformedOrOutOfRangeValuesAreRefusedWithAMessage) {
    ScratchDir dir;
    std::vector<std::unique_ptr<Curve>> one;
    // The rows for smooth, despike, height, background and report name this readable file, so what
    // they are refused for is the option value and not the input. No p.qvcfg is written for the
    // series rows, yet their message must still be the one about the timeout.
    one.push_back(MakeCurve("jedna", technique::DifferentialPulse, {1, 3, 2, 5, 4, 6, 5, 7}));
    WriteCurves(dir.File("one.volt"), one);
    // Nothing listens there: a refusal must come before any attempt to reach the analyzer.
    const std::vector<std::string> measure = {"measure", "--analyzer", "127.0.0.1:9",
                                              "--pulse", "--out",      "m.volt"};
    // Works on a copy of the base command, so the extra arguments of one row do not reach the
    // next. The extras go last, after a command line that is otherwise complete.
    const auto Measure = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = measure;
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    const std::string timeout = "--timeout expects whole seconds from 1 to 604800.";
    // Zero is a legal value for series, so its rows step below the range with -1, while measure
    // already refuses 0.
    const std::string seriesTimeout =
        "--timeout expects whole seconds from 0 (no limit) to 604800.";
    // The timeout rows fail for different reasons: 3000000 is a proper number and breaks only the
    // upper limit, 99999999999999999999 does not fit in 64 bits, and "5s", " 5", "+5" and "0x10"
    // would pass a lenient parser that skips blanks, takes signs or stops at the first odd
    // character. In the --set rows the limits depend on the technique: SweepMode ends at 1 with
    // --pulse but at 2 with --linear, and StepOrRate must differ from 0 with --pulse while with
    // --linear its range begins at 0. The last address has a port above 65535.
    const std::vector<RefusedCase> cases = {
        {Measure({"--timeout", "abc"}), timeout},
        {Measure({"--timeout", "-5"}), timeout},
        {Measure({"--timeout", "0"}), timeout},
        {Measure({"--timeout", "3000000"}), timeout},
        {Measure({"--timeout", "99999999999999999999"}), timeout},
        {Measure({"--timeout", "5s"}), timeout},
        {Measure({"--timeout", " 5"}), timeout},
        {Measure({"--timeout", "+5"}), timeout},
        {Measure({"--timeout", "0x10"}), timeout},
        {{"series", "p.qvcfg", "--timeout", "-1"}, seriesTimeout},
        {{"series", "p.qvcfg", "--timeout", "1e3"}, seriesTimeout},
        {{"smooth", "one.volt", "o.volt", "--method", "sg", "--window", "-3"},
         "Niepoprawne parametry"},
        {{"smooth", "one.volt", "o.volt", "--method", "adaptive", "--window", "-3"},
         "Niepoprawne parametry"},
        {{"smooth", "one.volt", "o.volt", "--method", "sg", "--window", "7.5"},
         "--window takes a whole number."},
        {{"despike", "one.volt", "o.volt", "--window", "-3"}, "Niepoprawne parametry"},
        {{"despike", "one.volt", "o.volt", "--window", "15 "}, "--window takes a whole number."},
        {{"height", "one.volt", "--from", "1x", "--to", "3"}, "--from and --to take point"},
        {{"background", "one.volt", "o.volt", "--markers", "0,1,+2,3"}, "--markers takes four"},
        {{"report", "one.volt", "--kind", "1.0", "--pdf", "r.pdf"}, "--kind takes 0, 1 or 2."},
        // measure --set: the dialogs' ranges and codes, before anything is sent.
        {Measure({"--set", "PointCount=3"}), "od 5 do 65536."},
        {Measure({"--set", "PointCount=70000"}), "od 5 do 65536."},
        {Measure({"--set", "PulseTime=0"}), "od 1 do 9999."},
        {Measure({"--set", "WaitTime=-1"}), "od 0 do 9999."},
        {Measure({"--set", "StartPotential=5000"}), "od -4000 do 4000."},
        {Measure({"--set", "PauseCount=8"}), "od 0 do 7."},
        {Measure({"--set", "PauseSeconds3=60"}), "od 0 do 59."},
        {Measure({"--set", "Averaging=0"}), "od 1 do 9999."},
        {Measure({"--set", "SweepMode=2"}), "od 0 do 1."},
        {Measure({"--set", "Technique=4"}), "od 0 do 3."},
        {Measure({"--set", "Electrode=7"}), "od 0 do 6."},
        {Measure({"--set", "StepOrRate=0"}), "różną od 0."},
        {Measure({"--set", "PointCount=5x"}), "--set: unknown slot or value: PointCount=5x"},
        {{"measure", "--analyzer", "127.0.0.1:9", "--linear", "--out", "m.volt", "--set",
          "SweepMode=3"},
         "od 0 do 2."},
        {{"measure", "--analyzer", "127.0.0.1:9", "--linear", "--out", "m.volt", "--set",
          "StepOrRate=99"},
         "Wprowadź liczbę całkowitą z zakresu od 0 do"},
        {{"measure", "--analyzer", "host name", "--pulse", "--out", "m.volt"},
         "Bad --analyzer address."},
        {{"measure", "--analyzer", "127.0.0.1:70000", "--pulse", "--out", "m.volt"},
         "Bad --analyzer address."},
    };
    for (const RefusedCase& c : cases) {
        // The joined arguments become the trace text, so a failure names the command line that
        // caused it.
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const CliRun run = RunCli(c.args, dir.Path());
        // The checks in this loop are EXPECT, so one row that goes wrong does not hide the rows
        // after it.
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // A message about the analyzer itself in stderr would mean the command had gone past its
        // argument checks.
        EXPECT_EQ(run.err.find("Analizator"), std::string::npos) << run.err;
        // All rows share one directory, so an output file written by one row makes the later rows
        // fail as well. The first failing row is the one to look at.
        EXPECT_FALSE(std::filesystem::exists(dir.File("m.volt")));
        EXPECT_FALSE(std::filesystem::exists(dir.File("o.volt")));
    }
}

TEST(CliStrictInput, InfoPrintsNamesThatCannotShiftColumnsOrDriveTheTerminal) {
    ScratchDir dir;
    std::vector<std::unique_ptr<Curve>> curves;
    curves.push_back(MakeCurve("a\tb", technique::DifferentialPulse, {1, 2, 3, 4, 5}));
    // The bytes ESC [ 2 J are the terminal sequence that clears the screen. The hex escape ends at
    // '[', which is not a hex digit.
    curves.push_back(MakeCurve("x\x1b[2Jy", technique::DifferentialPulse, {1, 2, 3, 4, 5}));
    curves.push_back(MakeCurve("nowa\nlinia\\", technique::DifferentialPulse, {1, 2, 3, 4, 5}));
    // Letters outside ASCII must pass through unchanged, so the escaping may not touch the bytes
    // of a multi-byte UTF-8 letter.
    curves.push_back(MakeCurve("żółw", technique::DifferentialPulse, {1, 2, 3, 4, 5}));
    WriteCurves(dir.File("names.volt"), curves);

    const CliRun run = RunCli({"info", "names.volt"}, dir.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = Split(run.out, "\n");
    // One line for each curve. An unescaped line break in the third name would add a fifth, and
    // the ASSERT also keeps names[k] within its bounds below.
    ASSERT_EQ(lines.size(), 4U) << run.out;
    // Read without the C++ escaping, the printed names are a\tb, x\x1B[2Jy with upper-case hex
    // digits, and nowa\nlinia\\.
    const std::vector<std::string> names = {"a\\tb", "x\\x1B[2Jy", "nowa\\nlinia\\\\", "żółw"};
    for (size_t k = 0; k < lines.size(); ++k) {
        SCOPED_TRACE(lines[k]);
        const std::vector<std::string> columns = Split(lines[k], "\t");
        // A raw tab in the first name would split that line into six columns and push the later
        // values one place to the right.
        ASSERT_EQ(columns.size(), 5U);
        EXPECT_EQ(columns[1], names[k]);
        EXPECT_EQ(lines[k].find('\x1b'), std::string::npos);
    }
}

}  // namespace
}  // namespace quorvel::test
