// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/curve.h"

namespace quorvel {
namespace {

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
    for (const Case& c : cases) {
        Curve curve(4);
        ASSERT_TRUE(curve.AddPoint(1, 10, 100));
        ASSERT_TRUE(curve.AddPoint(2, 20, 200));
        curve.SetDirty(false);
        ASSERT_TRUE(curve.AddPoint(9, 90, 900, c.index)) << c.index;
        EXPECT_EQ(curve.GetCount(), c.expectCount) << c.index;
        EXPECT_EQ(curve.GetCurrent(c.writtenAt), 900) << c.index;
        EXPECT_EQ(curve.GetPotential(c.writtenAt), 90) << c.index;
        EXPECT_EQ(curve.GetTime(c.writtenAt), 9) << c.index;
        EXPECT_TRUE(curve.IsDirty());
    }
}

TEST(Curve, PositionsBeyondCapacityAreRefused) {
    Curve curve(2);
    EXPECT_TRUE(curve.AddPoint(0, 0, 1));
    EXPECT_TRUE(curve.AddCurrent(2));
    EXPECT_FALSE(curve.AddPoint(0, 0, 3));
    EXPECT_FALSE(curve.AddCurrent(3));
    EXPECT_FALSE(curve.SetCurrent(2, 5));
    EXPECT_FALSE(curve.SetCurrent(-1, 5));
    EXPECT_EQ(curve.GetCount(), 2);
    EXPECT_EQ(curve.CopyCurrents(), (std::vector<double>{1, 2}));
    curve.PrepareRaw(1, 1.0);
    EXPECT_TRUE(curve.AddRaw(0.5F));
    EXPECT_FALSE(curve.AddRaw(0.7F));
    EXPECT_EQ(curve.CopyRaw(), (std::vector<float>{0.5F}));
}

TEST(Curve, AddCurrentKeepsPlannedPotentialAndTime) {
    Curve curve(3);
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
    curve.SetParam(64, 5);
    EXPECT_EQ(curve.GetParam(-1), 0);
    EXPECT_EQ(curve.GetParam(64), 0);
    curve.SetParam(slot::PointCount, 42);
    EXPECT_EQ(curve.GetParam(16), 42);
}

TEST(Curve, PlotIsReleasedOnceAndNotCopied) {
    RecordingOwner owner;
    {
        Curve curve(1);
        curve.AttachPlot(&owner, 7);
        Curve copy(curve);
        EXPECT_TRUE(curve.HasPlot());
        EXPECT_FALSE(copy.HasPlot());
        curve.ReleasePlot();
        curve.ReleasePlot();
    }
    EXPECT_EQ(owner.removed, (std::vector<int>{7}));
    {
        Curve curve(1);
        curve.AttachPlot(&owner, 8);
    }
    EXPECT_EQ(owner.removed, (std::vector<int>{7, 8}));
}

TEST(Curve, AccumulatorsAreZeroedWithOptionalSecond) {
    Curve curve(1);
    curve.AllocateAccumulators(6, false);
    EXPECT_TRUE(curve.AccumAllocated());
    EXPECT_FALSE(curve.HasAccumSecond());
    EXPECT_EQ(curve.AccumSize(), 6);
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
    EXPECT_EQ(MsPerPointForScanRate(13), 0);
    EXPECT_EQ(UnitCodeFor(3, electrode::Stationary), 3);
    EXPECT_EQ(UnitCodeFor(1, electrode::Microelectrode), 8);
    EXPECT_EQ(UnitCodeFor(INT32_MAX, electrode::Microelectrode), -1);  // a damaged file's range
    EXPECT_STREQ(RangeName(8), "500 nA");
}

}  // namespace
}  // namespace quorvel
