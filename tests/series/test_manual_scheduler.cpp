// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/manual_scheduler.h"

namespace quorvel {
namespace {

// Drives a scheduler's clock by hand and checks which callbacks ran from what they left in a log
// or in counters. The first test covers due order, cancelling and a task added by a running task;
// the second sets repeating tasks beside one-shot ones.
TEST(ManualScheduler, RunsTasksInDueOrderOnItsOwnClock) {
    ManualScheduler s;
    std::vector<std::string> log;
    const auto at = [&](const char* what) {
        return
            [&log, &s, what] { log.push_back(std::string(what) + "@" + std::to_string(s.Now())); };
    };
    s.After(1000, at("b"));
    s.After(0, at("a"));
    const auto dropped = s.After(500, at("never"));
    s.After(1000, [&] {
        log.push_back("c@" + std::to_string(s.Now()));
        s.After(0, at("d"));  // added while running, due at once
    });
    s.Cancel(dropped);
    s.AdvanceBy(999);
    // A task sees its own due time while it runs, so the stamp is 0 although this advance ends at
    // 999.
    EXPECT_EQ(log, (std::vector<std::string>{"a@0"}));
    s.AdvanceBy(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a@0", "b@1000", "c@1000", "d@1000"}));
    EXPECT_EQ(s.PendingCount(), 0u);
}

TEST(ManualScheduler, RepeatingTasksRunUntilCancelledAndDoNotKeepIdleRunning) {
    ManualScheduler s;
    int ticks = 0;
    Scheduler::TaskId every = Scheduler::kNoTask;
    every = s.Every(100, [&] {
        if (++ticks == 3) s.Cancel(every);
    });
    s.AdvanceBy(1000);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(s.PendingCount(), 0u);

    int beats = 0;
    s.Every(10, [&] { ++beats; });
    bool done = false;
    s.After(95, [&] { done = true; });
    // The result is the time that passed, not the clock: the clock goes from 1000 to 1095, with
    // beats at 1010 to 1090 and the next at 1100.
    EXPECT_EQ(s.RunUntilIdle(), 95);
    EXPECT_TRUE(done);
    EXPECT_EQ(beats, 9);
    EXPECT_EQ(s.PendingOneShots(), 0u);
    EXPECT_EQ(s.NextDue(), 1100);
}

}  // namespace
}  // namespace quorvel
