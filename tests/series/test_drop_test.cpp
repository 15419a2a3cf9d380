// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "analyzer/drop_test.h"

namespace quorvel {
namespace {

// Checks the drop-test statistics on their own, without a document or analyzer. Pulse counts are
// recorded one by one, then count, mean, deviation and last shown result are compared as the
// formatted texts, padding included. The second test covers the limit of the table and clearing
// it.
struct DropCase {
    std::vector<int> pulses;
    const char* count;
    const char* mean;
    const char* deviation;
    const char* shown;
};

TEST(DropTestResults, StatisticsAndTextsFollowTheRecordedPulses) {
    const std::vector<DropCase> cases = {
        {{}, "0 ", " 0.00 ", " 0.00 ", "0 "},
        // A single result has no deviation and leaves the shown pulses at 0.
        {{10}, "1 ", "10.00 ", " 0.00 ", "0 "},
        {{10, 14}, "2 ", "12.00 ", " 2.83 ", "14 "},
        {{12, 12, 12}, "3 ", "12.00 ", " 0.00 ", "12 "},
        {{9, 11, 13, 15}, "4 ", "12.00 ", " 2.58 ", "15 "},
    };
    // Worked example for 9, 11, 13, 15: the mean is 12, the squares sum to 20, and sqrt(20 / 3) =
    // 2.58.
    for (const DropCase& c : cases) {
        DropTestResults r;
        for (int p : c.pulses) {
            r.StartTest();
            r.Record(p);
        }
        EXPECT_EQ(r.CountText(), c.count) << c.pulses.size();
        EXPECT_EQ(r.MeanText(), c.mean) << c.pulses.size();
        EXPECT_EQ(r.DeviationText(), c.deviation) << c.pulses.size();
        EXPECT_EQ(r.PulsesText(), c.shown) << c.pulses.size();
    }
}

TEST(DropTestResults, StartShowsZeroAndTheTableKeepsTheLatest500) {
    DropTestResults r;
    r.Record(10);
    r.Record(14);
    r.StartTest();
    EXPECT_EQ(r.ShownPulses(), 0);
    EXPECT_EQ(r.Count(), 2);

    DropTestResults full;
    for (int i = 0; i < kDropTestMaxResults; ++i) full.Record(10);
    // One result over the limit pushes out a 10, so the sum grows by 1000; with 500 results the
    // mean is 12.
    full.Record(1010);
    EXPECT_EQ(full.Count(), kDropTestMaxResults);
    EXPECT_DOUBLE_EQ(full.Mean(), 10.0 + 1000.0 / kDropTestMaxResults);
    full.Clear();
    EXPECT_EQ(full.Count(), 0);
    EXPECT_EQ(full.MeanText(), " 0.00 ");
}

}  // namespace
}  // namespace quorvel
