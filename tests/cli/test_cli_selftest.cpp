// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-cli selftest on a fresh build: every measurement of the self-test runs against the
// simulator in the child process and agrees with theory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_test_support.h"

namespace quorvel::test {
namespace {

TEST(CliSelfTest, EveryComparisonPassesAndIsListed) {
    ScratchDir dir;
    const CliRun run = RunCli({"selftest"}, dir.Path());
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::vector<std::string> lines = Split(run.out, "\n");
    ASSERT_GE(lines.size(), 3u) << run.out;
    EXPECT_EQ(lines.front().rfind("Test", 0), 0u);
    EXPECT_EQ(lines.back(), "Wynik: wszystkie testy zgodne z teorią.");
    int rows = 0;
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_TRUE(lines[i].ends_with("  OK"));
        ++rows;
    }
    // Each technique of the fixed set shows up with its own comparisons.
    for (const char* what : {"LSV 100 mV/s: prąd piku", "CV, psi = 1", "LSV nieodwracalna",
                             "DP dE -50 mV", "NP:", "DME", "Mikroelektroda"}) {
        EXPECT_NE(run.out.find(what), std::string::npos) << what;
    }
    EXPECT_GE(rows, 7);
}

TEST(CliSelfTest, ArgumentsAreAUsageError) {
    ScratchDir dir;
    const CliRun run = RunCli({"selftest", "extra"}, dir.Path());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("selftest takes no arguments."), std::string::npos) << run.err;
}

}  // namespace
}  // namespace quorvel::test
