// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "core/curve.h"

namespace quorvel {
namespace {

// Stands in for the plot's owner and keeps the ids in the order of removal, so a test sees both a
// missing and a repeated release.
class RecordingOwner : public PlotOwner {
  public:
    void RemovePlot(int plotId) override { removed.push_back(plotId); }
    std::vector<int> removed;
};

TEST(Curve, NewCurveIsEmptyAndDirty) {
    Curve curve(5);
    EXPECT_EQ(curve.GetCount(), 0);
    EXPECT_EQ(curve.Capacity(), 5);
    EXPECT_TRUE(curve.IsDirty());
    EXPECT_FALSE(curve.HasPlot());
    // All slots must read 0 in a new curve; the slot number is printed when one does not.
    for (int s = 0; s < kSlotCount; ++s) EXPECT_EQ(curve.GetParam(s), 0) << s;
    EXPECT_TRUE(curve.CopyCurrents().empty());
    EXPECT_EQ(curve.GetRawCount(), 0);
}

TEST(Curve, AddPointAppendsOrOverwritesByIndex) {
    struct Case {
        int index;
        int expectCount;
        int writtenAt;
    };
    // Two points exist; index -1 and index == count append, a smaller index overwrites.
    const Case cases[] = {{-1, 3, 2}, {2, 3, 2}, {0, 2, 0}, {1, 2, 1}, {7, 3, 2}};
    // Index 7 lies past the two existing points and still writes at position 2, so an index that
    // is too large appends and leaves no gap. Each case gets a curve of its own because the write
    // changes the count.
    for (const Case& c : cases) {
        Curve curve(4);
        ASSERT_TRUE(curve.AddPoint(1, 10, 100));
        ASSERT_TRUE(curve.AddPoint(2, 20, 200));
        // A new curve is already dirty, so the flag is cleared here; otherwise the check at the
        // end of the loop would hold even if AddPoint never set it.
        curve.SetDirty(false);
        ASSERT_TRUE(curve.AddPoint(9, 90, 900, c.index)) << c.index;
        EXPECT_EQ(curve.GetCount(), c.expectCount) << c.index;
        EXPECT_EQ(curve.GetCurrent(c.writtenAt), 900) << c.index;
        EXPECT_EQ(curve.GetPotential(c.writtenAt), 90) << c.index;
        EXPECT_EQ(curve.GetTime(c.writtenAt), 9) << c.index;
        EXPECT_TRUE(curve.IsDirty());
    }
}

TEST(Curve, FillPointsSetsTheCountWithinTheCapacity) {
    Curve curve(4);
    // The count becomes 3 at once and the returned columns are views to write through, so the
    // caller has to fill all three positions itself.
    const Curve::PointColumns columns = curve.FillPoints(3);
    ASSERT_EQ(columns.current.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        columns.time[k] = 10.0 * k;
        columns.potential[k] = -5.0 * k;
        columns.current[k] = 0.5 * k;
    }
    EXPECT_EQ(curve.GetCount(), 3);
    EXPECT_EQ(curve.CopyPotentials(), (std::vector<double>{0, -5, -10}));
    EXPECT_TRUE(curve.AddPoint(1, 1, 1));  // appends after the filled points
    EXPECT_EQ(curve.GetCount(), 4);
    // A request beyond the capacity is cut to 4 and a negative one to 0. Each call replaces the
    // count, which is why it ends at 0.
    EXPECT_EQ(curve.FillPoints(9).time.size(), 4u);
    EXPECT_EQ(curve.FillPoints(-1).time.size(), 0u);
    EXPECT_EQ(curve.GetCount(), 0);
}

TEST(Curve, PositionsBeyondCapacityAreRefused) {
    Curve curve(2);
    EXPECT_TRUE(curve.AddPoint(0, 0, 1));
    // The second point takes the last free place of a curve with capacity 2, so the next AddPoint
    // and AddCurrent return false and leave count and values as they were.
    EXPECT_TRUE(curve.AddCurrent(2));
    EXPECT_FALSE(curve.AddPoint(0, 0, 3));
    EXPECT_FALSE(curve.AddCurrent(3));
    EXPECT_FALSE(curve.SetCurrent(2, 5));
    EXPECT_FALSE(curve.SetCurrent(-1, 5));
    EXPECT_EQ(curve.GetCount(), 2);
    EXPECT_EQ(curve.CopyCurrents(), (std::vector<double>{1, 2}));
    // Raw values have a capacity separate from that of the points. Here it is one value, so the
    // second AddRaw is refused.
    curve.PrepareRaw(1, 1.0);
    EXPECT_TRUE(curve.AddRaw(0.5F));
    EXPECT_FALSE(curve.AddRaw(0.7F));
    EXPECT_EQ(curve.CopyRaw(), (std::vector<float>{0.5F}));
}

TEST(Curve, AddCurrentKeepsPlannedPotentialAndTime) {
    Curve curve(3);
    // SetPlanned writes time and potential ahead of the measurement without raising the count.
    // AddCurrent then fills in only the current and counts the point, so the first one reads time
    // 0 and potential -100 from the plan.
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(curve.SetPlanned(k, 10.0 * k, -100.0 + k));
    ASSERT_TRUE(curve.AddCurrent(0.25));
    EXPECT_EQ(curve.GetCount(), 1);
    EXPECT_EQ(curve.GetCurrent(0), 0.25);
    EXPECT_EQ(curve.GetPotential(0), -100.0);
    EXPECT_EQ(curve.GetTime(0), 0.0);
    // The planned values beyond count stay for the points still to come.
    EXPECT_EQ(curve.GetPotential(2), -98.0);
    EXPECT_EQ(curve.GetTime(2), 20.0);
}

TEST(Curve, SlotsOutsideTheTableAreIgnored) {
    Curve curve;
    curve.SetParam(-1, 5);
    // The table has slots 0 to 63, so 64 is the first index past it. Writing there does nothing
    // and reading gives 0, with no exception.
    curve.SetParam(64, 5);
    EXPECT_EQ(curve.GetParam(-1), 0);
    EXPECT_EQ(curve.GetParam(64), 0);
    curve.SetParam(slot::PointCount, 42);
    // Reading by the bare number pins slot::PointCount to 16.
    EXPECT_EQ(curve.GetParam(16), 42);
}

TEST(Curve, PlotIsReleasedOnceAndNotCopied) {
    RecordingOwner owner;
    {
        Curve curve(1);
        curve.AttachPlot(&owner, 7);
        // The copy does not take over the plot. If it did, its destructor would remove plot 7 a
        // second time.
        Curve copy(curve);
        EXPECT_TRUE(curve.HasPlot());
        EXPECT_FALSE(copy.HasPlot());
        curve.ReleasePlot();
        // The second release must do nothing, and so must the destructor at the end of the block:
        // owner.removed holds a single 7.
        curve.ReleasePlot();
    }
    EXPECT_EQ(owner.removed, (std::vector<int>{7}));
    {
        Curve curve(1);
        // Nothing releases this plot by hand, so the 8 recorded afterwards comes from the
        // destructor. The owner must therefore outlive the curve.
        curve.AttachPlot(&owner, 8);
    }
    EXPECT_EQ(owner.removed, (std::vector<int>{7, 8}));
}

// A copy shares the point columns, so every way of writing must leave the other copy as it was
// and duplicate only the column it writes.
TEST(Curve, CopiesShareColumnsUntilOneWrites) {
    struct Case {
        const char* what;
        std::function<void(Curve&)> write;
        bool current, potential, time;  // which columns the write must stop sharing
    };
    // The lambdas write through the copy. AddPoint, FillPoints and ResetPoints touch all three
    // columns, the current setters only the current, and SetPlanned only potential and time. A new
    // way of writing to a curve belongs in this table too.
    const std::vector<Case> cases = {
        {"AddPoint append", [](Curve& c) { c.AddPoint(9, 9, 9); }, true, true, true},
        {"AddPoint overwrite", [](Curve& c) { c.AddPoint(9, 9, 9, 0); }, true, true, true},
        {"AddCurrent", [](Curve& c) { c.AddCurrent(9, 1); }, true, false, false},
        {"SetCurrent", [](Curve& c) { c.SetCurrent(1, 9); }, true, false, false},
        {"WritableCurrents", [](Curve& c) { c.WritableCurrents()[1] = 9; }, true, false, false},
        {"SetPlanned", [](Curve& c) { c.SetPlanned(1, 9, 9); }, false, true, true},
        {"FillPoints", [](Curve& c) { c.FillPoints(3).time[0] = 9; }, true, true, true},
        {"ResetPoints", [](Curve& c) { c.ResetPoints(5); }, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Capacity 4 with three points leaves room for the rows that append.
        Curve original(4);
        for (int k = 0; k < 3; ++k) original.AddPoint(10.0 * k, -100.0 + k, 0.5 * k);
        original.PrepareRaw(2, 1);
        original.AddRaw(1.5F);
        Curve copy(original);
        // Checked before the write, because a copy that was never shared would make the later "no
        // longer shares" checks pass without showing anything.
        EXPECT_TRUE(copy.Points().current.SharesWith(original.Points().current));
        c.write(copy);
        EXPECT_EQ(original.CopyCurrents(), (std::vector<double>{0.0, 0.5, 1.0}));
        EXPECT_EQ(original.CopyPotentials(), (std::vector<double>{-100, -99, -98}));
        EXPECT_EQ(original.CopyTimes(), (std::vector<double>{0, 10, 20}));
        EXPECT_EQ(original.GetCount(), 3);
        const CurvePoints& a = original.Points();
        const CurvePoints& b = copy.Points();
        // Compared for equality in both directions: a write that fails to separate its column
        // fails here, and so does one that duplicates a column it did not touch.
        EXPECT_EQ(!b.current.SharesWith(a.current), c.current);
        EXPECT_EQ(!b.potential.SharesWith(a.potential), c.potential);
        EXPECT_EQ(!b.time.SharesWith(a.time), c.time);
    }
    // Writing the original after the copy leaves the copy alone as well.
    Curve original(3);
    original.AddPoint(1, 2, 3);
    original.PrepareRaw(2, 1);
    original.AddRaw(1.5F);
    Curve copy(original);
    original.SetCurrent(0, 7);
    // Raw values follow the same rule. There is room for two, so this append succeeds in the
    // original while the copy keeps its single 1.5.
    original.AddRaw(2.5F);
    EXPECT_EQ(copy.GetCurrent(0), 3);
    EXPECT_EQ(copy.CopyRaw(), std::vector<float>{1.5F});
    EXPECT_EQ(original.CopyRaw(), (std::vector<float>{1.5F, 2.5F}));
}

// Points started in memory a file read hands out live there until the last column goes, copies
// and undo steps included; a write copies the column out and leaves the memory alone.
TEST(Curve, StartedPointsKeepTheirMemoryUntilTheLastColumnGoes) {
    for (const bool given : {false, true}) {
        SCOPED_TRACE(given ? "given memory" : "own memory");
        auto released = std::make_shared<bool>(false);
        // Room for three columns of five values. The vector is declared before the curves and so
        // outlives them, which the borrowed pointers need.
        std::vector<double> values(3 * 5, -1.0);  // filled with garbage the curve must not show
        PointMemory memory;
        if (given) {
            // The deleter frees nothing, since the vector owns the storage. It only raises the
            // flag when the last reference to the keeper goes.
            std::shared_ptr<void> keeper(values.data(), [released](void*) { *released = true; });
            // Time starts at value 0, potential at 5 and current at 10, one column of five behind
            // the other.
            memory = {keeper, values.data(), values.data() + 5, values.data() + 10};
        }
        auto curve = std::make_unique<Curve>(1);
        // Three points with a capacity of five. The memory is moved in because a reference left in
        // the test would keep the flag from ever being raised.
        const Curve::PointColumns columns = curve->StartPoints(3, 5, std::move(memory));
        ASSERT_EQ(columns.time.size(), 3U);
        EXPECT_EQ(columns.time.data() == values.data(), given);
        for (size_t k = 0; k < 3; ++k) {
            columns.time[k] = 10.0 * double(k);
            columns.potential[k] = -100.0 + double(k);
            columns.current[k] = 0.5 * double(k);
        }
        EXPECT_EQ(curve->GetCount(), 3);
        EXPECT_EQ(curve->Capacity(), 5);
        // Positions 3 and 4 held -1 in the given memory, so StartPoints has to clear the room
        // beyond the count.
        EXPECT_EQ(curve->GetCurrent(3), 0.0);  // the spare room reads 0
        EXPECT_EQ(curve->GetTime(4), 0.0);
        EXPECT_TRUE(curve->AddPoint(30, -97, 1.5));

        auto copy = std::make_unique<Curve>(*curve);
        // This write gives the original a current column of its own with 7.0 in front. The copy
        // keeps reading the old column.
        curve->SetCurrent(0, 7);
        EXPECT_FALSE(copy->Points().current.SharesWith(curve->Points().current));
        EXPECT_EQ(copy->CopyCurrents(), (std::vector<double>{0.0, 0.5, 1.0, 1.5}));
        EXPECT_EQ(curve->CopyCurrents(), (std::vector<double>{7.0, 0.5, 1.0, 1.5}));
        curve.reset();
        // The original is gone, but the copy still uses the columns in the given memory, so the
        // memory may not be released yet.
        EXPECT_FALSE(*released);
        EXPECT_EQ(copy->CopyTimes(), (std::vector<double>{0, 10, 20, 30}));
        copy.reset();
        // With given memory the last holder has now gone and the flag is set. In the other round
        // no keeper existed, so it stays false.
        EXPECT_EQ(*released, given);
    }
}

TEST(Curve, AccumulatorsAreZeroedWithOptionalSecond) {
    Curve curve(1);
    curve.AllocateAccumulators(6, false);
    EXPECT_TRUE(curve.AccumAllocated());
    EXPECT_FALSE(curve.HasAccumSecond());
    EXPECT_EQ(curve.AccumSize(), 6);
    // AccumFirst hands out a reference, so values are summed in place.
    curve.AccumFirst(5) += 3;
    EXPECT_EQ(curve.AccumFirst(5), 3);
    curve.AllocateAccumulators(4, true);
    EXPECT_TRUE(curve.HasAccumSecond());
    EXPECT_EQ(curve.AccumSecond(3), 0);
    EXPECT_EQ(curve.AccumFirst(3), 0);
}

TEST(Curve, StampDateTimeWritesAPlausibleDate) {
    Curve curve;
    curve.StampDateTime();
    // The date comes from the machine's clock, so only limits can be checked; a clock set before
    // 2020 fails here.
    EXPECT_GE(curve.GetParam(slot::Year), 2020);
    EXPECT_GE(curve.GetParam(slot::Month), 1);
    EXPECT_LE(curve.GetParam(slot::Month), 12);
    EXPECT_GE(curve.GetParam(slot::Day), 1);
    EXPECT_GE(curve.GetParam(slot::Hour), 0);
    EXPECT_LE(curve.GetParam(slot::Hour), 23);
}

TEST(CurveParams, ScanRateTableAndUnitCodes) {
    EXPECT_EQ(MsPerPointForScanRate(0), 120);
    EXPECT_EQ(MsPerPointForScanRate(2), 60);
    EXPECT_EQ(MsPerPointForScanRate(8), 5);
    EXPECT_EQ(MsPerPointForScanRate(12), 1);
    // Code 13 lies past the rates the table knows and gives 0, so a caller must not divide by the
    // result unchecked.
    EXPECT_EQ(MsPerPointForScanRate(13), 0);
    EXPECT_EQ(UnitCodeFor(3, electrode::Stationary), 3);
    // The electrode changes the meaning of the range number: range 1 becomes unit code 8 on a
    // microelectrode, while range 3 on a stationary one stays 3.
    EXPECT_EQ(UnitCodeFor(1, electrode::Microelectrode), 8);
    EXPECT_EQ(UnitCodeFor(INT32_MAX, electrode::Microelectrode), -1);  // a damaged file's range
    EXPECT_STREQ(RangeName(8), "500 nA");
}

}  // namespace
}  // namespace quorvel
