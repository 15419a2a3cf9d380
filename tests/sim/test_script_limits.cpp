// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated analyzer's script takes its numbers from the wire: the extreme int32 values of
// the step, the cycle count and the point count must give a script, never an overflow (the
// sanitizer build stops on one).
#include <gtest/gtest.h>

#include <climits>
#include <deque>

#include "analyzer/parameter_set.h"
#include "sim/run_script.h"

namespace quorvel::sim {
namespace {

TEST(ScriptLimits, ExtremeWireValuesMakeAScript) {
    for (const int32_t extreme : {INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(extreme);
        protocol::PulseCommand pulse;
        pulse.params = DefaultPulseSet();
        pulse.step = extreme;
        pulse.params[slot::PointCount] = extreme;
        pulse.params[slot::Sampling] = sampling::Double;
        pulse.params[slot::ProgramFlag] = 1;
        const int needed = ProgramValuesNeeded(pulse);
        EXPECT_EQ(needed, extreme > 0 ? INT32_MAX : 0);
        pulse.params[slot::PointCount] = 5;
        auto pulseScript = MakePulseScript(pulse, {}, 0);
        ASSERT_NE(pulseScript, nullptr);
        std::deque<Action> actions;
        EXPECT_TRUE(pulseScript->Next(actions));

        protocol::LinearCommand linear;
        linear.params = DefaultLinearSet();
        linear.params[slot::SweepMode] = sweep::Multicyclic;
        linear.params[slot::Averaging] = extreme;
        linear.params[slot::PointCount] = 5;
        auto linearScript = MakeLinearScript(linear, 0);
        ASSERT_NE(linearScript, nullptr);
        actions.clear();
        EXPECT_TRUE(linearScript->Next(actions));
    }
}

}  // namespace
}  // namespace quorvel::sim
