// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/curve_params.h"
#include "core/curve_store.h"
#include "files/curve_file_loader.h"
#include "files/file_builder.h"
#include "files/vol_file.h"

namespace quorvel {
namespace {

using test::VolFile;
using test::VolRecordFields;

// Builds the slot values that the records of a file share; a record may replace single slots with
// its overrides. Slots not set here stay zero. A sweepMode of 1 makes the record cyclic, which
// doubles the currents it must hold.
std::array<int32_t, 60> PulseShared(int32_t n, int32_t start, int32_t end, int32_t sweepMode) {
    std::array<int32_t, 60> shared{};
    shared[slot::Technique] = technique::DifferentialPulse;
    shared[slot::PointCount] = n;
    shared[slot::StartPotential] = start;
    shared[slot::EndPotential] = end;
    shared[slot::PulseTime] = 4;
    shared[slot::WaitTime] = 6;  // time step 2 * (4 + 6) = 20 ms
    shared[slot::SweepMode] = sweepMode;
    return shared;
}

// The eight currents are two branches of four. The potential step is (100 - -100) / 4 = 50, so
// both branches cover -100 to 50. The return branch is stored in order of potential, not of time:
// its first value, 14, belongs to -100 mV, which is reached last, at (8 - 0) * 20 = 160 ms, and
// its last value, 11, to (8 - 3) * 20 = 100 ms.
TEST(VolReader, CyclicRecordMakesForwardAndReturnCurves) {
    VolRecordFields c;
    c.dirName = c.name = "cyk";
    c.comment = "opis";
    c.currents = {1, 2, 3, 4, 14, 13, 12, 11};
    const auto file = VolFile(PulseShared(4, -100, 100, 1), {c});
    CurveStore store;
    // The upper-case name must find "cyk", so the lookup ignores case. The code on success is the
    // number of curves made, and first and second are their places in the store.
    const CurveReadResult read = ReadVolCurve(file, "CYK", "/d/old.vol", store);
    ASSERT_EQ(read.code, 2);
    const Curve& forward = *store.At(read.first);
    const Curve& back = *store.At(read.second);
    EXPECT_EQ(forward.CopyTimes(), (std::vector<double>{0, 20, 40, 60}));
    EXPECT_EQ(back.CopyTimes(), (std::vector<double>{160, 140, 120, 100}));
    EXPECT_EQ(forward.CopyPotentials(), (std::vector<double>{-100, -50, 0, 50}));
    EXPECT_EQ(back.CopyPotentials(), forward.CopyPotentials());
    EXPECT_EQ(forward.CopyCurrents(), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(back.CopyCurrents(), (std::vector<double>{14, 13, 12, 11}));
    for (const Curve* curve : {&forward, &back}) {
        EXPECT_EQ(curve->GetName(), "cyk");
        EXPECT_EQ(curve->GetComment(), "opis");
        EXPECT_EQ(curve->GetFileName(), "/d/old.vol");
    }
}

// The records hold currents only, so both other columns are computed. Point k lies at start + k *
// step, where step is (end - start) / n in whole numbers: -10 / 4 gives -2, not -2.5, and the
// fourth point lands on -6. The end potential itself is not reached.
TEST(VolReader, RebuildsTimeAndPotentialFromTheSlots) {
    struct Case {
        const char* what;
        int32_t technique, rateIndex, n, start, end;
        std::vector<double> times, potentials;
    } cases[] = {
        {"pulse", technique::Staircase, 0, 3, 0, 300, {0, 20, 40}, {0, 100, 200}},
        {"linear, 5 ms per point", technique::LinearSweep, 6, 3, 0, 300, {0, 5, 10}, {0, 100, 200}},
        {"step truncated toward zero",
         technique::Staircase,
         0,
         4,
         0,
         -10,
         {0, 20, 40, 60},
         {0, -2, -4, -6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The pulse and wait times stay set for each case, so the linear sweep also shows that it
        // takes its 5 ms from the rate index and not the 20 ms those two would give.
        auto shared = PulseShared(c.n, c.start, c.end, 0);
        shared[slot::Technique] = c.technique;
        shared[slot::StepOrRate] = c.rateIndex;
        VolRecordFields fields;
        // One current per point, because a record too short for its point count would be refused.
        fields.currents.assign(size_t(c.n), 1.0);
        CurveStore store;
        const auto file = VolFile(shared, {fields});
        ASSERT_EQ(ReadVolCurve(file, "a", "f", store).code, 1);
        EXPECT_EQ(store.At(0)->CopyTimes(), c.times);
        EXPECT_EQ(store.At(0)->CopyPotentials(), c.potentials);
    }
}

// Slots are built in layers: the shared values first, then the overrides of the curve, then the
// clearing of flags. The channel mask arrives through the shared slots and the raw data and
// program flags through overrides, so both routes are covered.
TEST(VolReader, AppliesOverridesAndClearsTheFlagsLegacyFilesCannotHold) {
    auto shared = PulseShared(2, 0, 10, 0);
    shared[slot::ChannelMask] = 0x80;
    shared[slot::CurrentRange] = 2;
    VolRecordFields first;
    first.dirName = first.name = "one";
    first.currents = {1, 2};
    VolRecordFields second;
    second.dirName = second.name = "two";
    // PointCount 3 for this curve only; slot numbers outside 0-63 are skipped.
    second.overrides = {{slot::PointCount, 3},  {slot::Electrode, 3},  {64, 7}, {-1, 7},
                        {slot::RawDataFlag, 1}, {slot::ProgramFlag, 1}};
    second.currents = {5, 6, 7};
    const auto file = VolFile(shared, {first, second});
    CurveStore store;
    const CurveReadResult read = ReadVolCurve(file, "two", "f", store);
    ASSERT_EQ(read.code, 1);
    const Curve& curve = *store.At(read.first);
    // Three currents show that the overridden point count was used; the shared count of 2 would
    // have dropped the 7.
    EXPECT_EQ(curve.CopyCurrents(), (std::vector<double>{5, 6, 7}));
    EXPECT_EQ(curve.GetParam(slot::Electrode), 3);
    EXPECT_EQ(curve.GetParam(slot::ChannelMask), 0);
    EXPECT_EQ(curve.GetParam(slot::RawDataFlag), 0);
    EXPECT_EQ(curve.GetParam(slot::ProgramFlag), 0);
    EXPECT_EQ(store.UnitCode(), 9);  // range 2 on a microelectrode
    EXPECT_EQ(ReadVolCurve(file, "three", "f", store).code, read_code::NotFound);
}

// A name that fills its whole field has no terminator, so the reader must stop at ten bytes
// instead of searching on for a NUL.
TEST(VolReader, DirectoryHoldsFiftyEntriesAndCountsTheUsedOnes) {
    VolRecordFields a;
    a.dirName = "abcdefghij";  // ten bytes, no NUL
    a.currents = {1, 2};
    const auto file = VolFile(PulseShared(2, 0, 10, 0), {a});
    // The record adds 2 bytes of size, 60 of name and comment, 2 of override count and two
    // currents of 8 bytes to the 842 bytes in front of it.
    EXPECT_EQ(file.size(), 842u + 2 + 60 + 2 + 16);
    const FileIndex index = ReadVolIndex(file);
    EXPECT_EQ(index.fileCurveCount, 1);
    ASSERT_EQ(index.entries.size(), 1u);
    EXPECT_EQ(index.entries[0].name, "abcdefghij");
    EXPECT_FALSE(index.damaged);
}

// Starts from one valid record and spoils a single thing per case. Each must end in a negative
// code with an empty store, so a refused record leaves no half-built curve behind.
TEST(VolReader, RefusesDirectoriesAndRecordsThatReachPastTheFile) {
    VolRecordFields ok;
    ok.currents = {1, 2};
    VolRecordFields shortRecord = ok;
    shortRecord.currents = {1};  // PointCount 2 needs 16 bytes
    VolRecordFields sizeTooBig = ok;
    sizeTooBig.sizeField = 200;
    VolRecordFields sizeNegative = ok;
    sizeNegative.sizeField = -1;
    VolRecordFields overridesPastRecord = ok;
    overridesPastRecord.overrides = {{1, 1}};
    overridesPastRecord.currents = {};
    // The fixed part takes 2 + 10 + 50 + 2 = 64 bytes, which leaves 3 for the one override
    // announced: too few.
    overridesPastRecord.sizeField = 2 + 10 + 50 + 2 + 3;
    VolRecordFields pointCountHuge = ok;
    // At 8 bytes a current this needs far more than 32 bits can count, so a size check that
    // wrapped around could let the record pass.
    pointCountHuge.overrides = {{slot::PointCount, 0x7fffffff}};
    VolRecordFields pointCountNegative = ok;
    pointCountNegative.overrides = {{slot::PointCount, -2}};
    const auto shared = PulseShared(2, 0, 10, 0);
    auto cyclic = PulseShared(2, 0, 10, 1);  // needs 4 currents
    std::vector<uint8_t> cut = VolFile(shared, {ok});
    // 700 lies inside the 842 bytes that come before the first record.
    cut.resize(700);

    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"record shorter than its currents", VolFile(shared, {shortRecord})},
        {"size past the end of the file", VolFile(shared, {sizeTooBig})},
        {"size negative", VolFile(shared, {sizeNegative})},
        {"overrides past the record", VolFile(shared, {overridesPastRecord})},
        {"point count huge", VolFile(shared, {pointCountHuge})},
        {"point count negative", VolFile(shared, {pointCountNegative})},
        {"return branch missing", VolFile(cyclic, {ok})},
        {"count above fifty", VolFile(shared, {ok}, 51)},
        {"count negative", VolFile(shared, {ok}, -1)},
        {"file without the shared slots", cut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurveStore store;
        // Entry 0 is requested even when the directory was refused, so reading an entry must also
        // cope with an index that has nothing usable at that place.
        const FileIndex index = ReadVolIndex(c.file);
        const CurveReadResult read = ReadVolEntry(c.file, index, 0, "f", store);
        EXPECT_LT(read.code, 0);
        EXPECT_EQ(store.Count(), 0);
    }
}

// Looking the entries up by name would yield the first curve twice. The current 2.0 and the name
// "A" prove that the second record was read, and the store ends with that last curve as the
// current one.
TEST(VolReader, LoadingTakesEachEntryByItsPlace) {
    VolRecordFields a;
    a.dirName = a.name = "a";
    a.currents = {1, 1};
    VolRecordFields b = a;
    b.dirName = b.name = "A";  // equal ignoring case: by name only the first could be read
    b.currents = {2, 2};
    test::TempDir dir;
    test::WriteFile(dir / "x.vol", VolFile(PulseShared(2, 0, 10, 0), {a, b}));
    CurveStore store;
    const LoadResult result = LoadCurveFile((dir / "x.vol").string(), 0, CurveFileKind::Vol, store);
    EXPECT_EQ(result.status, LoadResult::Status::Done);
    ASSERT_EQ(store.Count(), 2);
    EXPECT_EQ(store.At(1)->GetCurrent(0), 2.0);
    EXPECT_EQ(store.At(1)->GetName(), "A");
    EXPECT_EQ(store.CurrentIndex(), 1);
}

}  // namespace
}  // namespace quorvel
