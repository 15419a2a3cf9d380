// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/curve_store.h"

namespace quorvel {
namespace {

// AddNew returns an index, which At turns into a pointer to a curve the store goes on owning.
// Range and electrode are set because SelectCurve derives the unit code from them.
void AddNamed(CurveStore& store, const std::string& name, int range = 5, int electrodeCode = 1) {
    Curve* curve = store.At(store.AddNew(4));
    curve->SetName(name);
    curve->SetParam(slot::CurrentRange, range);
    curve->SetParam(slot::Electrode, electrodeCode);
}

TEST(CurveStore, NewStoreDefaults) {
    CurveStore store;
    EXPECT_EQ(store.Count(), 0);
    EXPECT_EQ(store.CurrentIndex(), CurveStore::NoCurve);
    EXPECT_EQ(store.UnitCode(), 5);
    EXPECT_EQ(store.XAxisMode(), 0);
    EXPECT_FALSE(store.History().CanUndo());
    // An index without a curve gives a null pointer, not an exception, unlike Remove and Detach.
    EXPECT_EQ(store.At(0), nullptr);
    EXPECT_EQ(store.At(-2), nullptr);
}

TEST(CurveStore, SelectCurveTakesUnitCodeOrFallsBackToNoCurve) {
    CurveStore store;
    AddNamed(store, "a", 2, electrode::Dme);
    AddNamed(store, "b", 1, electrode::Microelectrode);
    AddNamed(store, "c", 6, electrode::Stationary);
    store.SelectCurve(1);
    EXPECT_EQ(store.CurrentIndex(), 1);
    // Curve 1 has range 1 on a microelectrode, hence unit code 8. The other two curves give their
    // range number unchanged.
    EXPECT_EQ(store.UnitCode(), 8);
    store.SelectCurve(CurveStore::AllCurves);
    EXPECT_EQ(store.CurrentIndex(), CurveStore::AllCurves);
    EXPECT_EQ(store.UnitCode(), 8);  // keeps the unit of the curve current before
    EXPECT_EQ(store.ActiveIndices(), (std::vector<int>{0, 1, 2}));
    // Three curves exist, so index 5 selects nothing. The store falls back to NoCurve and does not
    // keep the old selection.
    store.SelectCurve(5);
    EXPECT_EQ(store.CurrentIndex(), CurveStore::NoCurve);
    EXPECT_TRUE(store.ActiveIndices().empty());
    store.SelectCurve(0);
    EXPECT_EQ(store.UnitCode(), 2);
}

TEST(CurveStore, RemoveShiftsLaterCurvesAndOutOfRangeThrows) {
    CurveStore store;
    for (const char* n : {"a", "b", "c"}) AddNamed(store, n);
    store.Remove(0);
    ASSERT_EQ(store.Count(), 2);
    EXPECT_EQ(store.At(0)->GetName(), "b");
    EXPECT_EQ(store.At(1)->GetName(), "c");
    try {
        // Two curves are left, so 2 is the first index past the end. FAIL reports the case where
        // the call returns without throwing.
        store.Remove(2);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "REMOVE CURVE OUT OF RANGE");
    }
    try {
        store.Detach(-1);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "UNSET CURVE OUT OF RANGE");
    }
    EXPECT_THROW(store.DetachPending(0), std::out_of_range);
    // Detach hands the curve to the caller and shortens the store by one, so it can be read after
    // it has left.
    auto detached = store.Detach(1);
    EXPECT_EQ(detached->GetName(), "c");
    EXPECT_EQ(store.Count(), 1);
}

TEST(CurveStore, UndoRestoresCurvesAndSelection) {
    CurveStore store;
    for (const char* n : {"a", "b"}) AddNamed(store, n);
    store.At(1)->AddPoint(1, 2, 3);
    store.SelectCurve(1);
    // The state to return to is taken here, so arming has to come before the changes. Everything
    // after it (the new current, the removal and the selection) must be taken back by one Undo.
    store.ArmUndo("test");
    store.At(1)->SetCurrent(0, 99);
    store.Remove(0);
    store.SelectCurve(CurveStore::NoCurve);
    ASSERT_TRUE(store.Undo());
    ASSERT_EQ(store.Count(), 2);
    EXPECT_EQ(store.At(0)->GetName(), "a");
    // The 3 is the current given to AddPoint. Curve 1 had become curve 0 after the removal, so its
    // old place has to be restored along with its value.
    EXPECT_EQ(store.At(1)->GetCurrent(0), 3);
    EXPECT_EQ(store.CurrentIndex(), 1);
    EXPECT_FALSE(store.History().CanUndo());
    // Only one step was armed, so a second Undo returns false.
    EXPECT_FALSE(store.Undo());
}

// The undo step holds the columns a command did not touch together with the live curves.
TEST(CurveStore, UndoStepSharesTheColumnsACommandLeavesAlone) {
    CurveStore store;
    AddNamed(store, "a");
    for (int k = 0; k < 3; ++k) store.At(0)->AddPoint(k, k, k);
    store.ArmUndo("test");
    // Doubles the currents in place. This is the only column that has to part from the one held by
    // the undo step.
    for (double& value : store.At(0)->WritableCurrents()) value *= 2;
    // A copy, not a reference, because Undo puts the earlier curve back and the changed columns
    // must stay alive to be compared with it.
    const CurvePoints live = store.At(0)->Points();
    ASSERT_TRUE(store.Undo());
    const CurvePoints& restored = store.At(0)->Points();
    EXPECT_TRUE(restored.potential.SharesWith(live.potential));
    EXPECT_TRUE(restored.time.SharesWith(live.time));
    EXPECT_FALSE(restored.current.SharesWith(live.current));
    EXPECT_EQ(store.At(0)->CopyCurrents(), (std::vector<double>{0, 1, 2}));
}

TEST(CurveStore, PendingCurvesAreKeptApart) {
    CurveStore store;
    const int p = store.AddPending(10);
    EXPECT_EQ(store.PendingCount(), 1);
    EXPECT_EQ(store.Count(), 0);
    store.PendingAt(p)->SetName("m");
    // Detaching and adding in one expression moves the curve from the pending list to the store
    // without copying it, so the name set before is still there.
    store.AddExisting(store.DetachPending(p));
    EXPECT_EQ(store.PendingCount(), 0);
    EXPECT_EQ(store.At(0)->GetName(), "m");
    store.AddPending(1);
    store.RemoveAllPending();
    EXPECT_EQ(store.PendingCount(), 0);
}

}  // namespace
}  // namespace quorvel
