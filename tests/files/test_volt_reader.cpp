// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/curve_params.h"
#include "core/curve_store.h"
#include "files/curve_file_loader.h"
#include "files/file_builder.h"
#include "files/volt_file.h"

namespace quorvel {
namespace {

using test::Bytes;
using test::VoltFile;
using test::VoltRecord;
using test::VoltRecordFields;

VoltRecordFields ThreePoints(const std::string& name = "k1") {
    VoltRecordFields fields;
    fields.name = name;
    fields.comment = "c";
    fields.points = {{0, -100, 1.5}, {40, -99, 2.0}, {80, -98, 2.25}};
    return fields;
}

// Reads every entry of an in-memory file as loading does; gives the codes of the reads.
std::vector<int> ReadAll(const std::vector<uint8_t>& file, CurveStore& store) {
    const FileIndex index = ReadVoltIndex(file);
    std::vector<int> codes;
    for (int k = 0; k < index.fileCurveCount; ++k) {
        const int code = ReadVoltEntry(file, index, k, "/x/f.volt", store).code;
        codes.push_back(code);
        if (code <= 0) break;
    }
    return codes;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

TEST(VoltReader, RefusesRecordsThatReachPastTheirEndOrHoldAbsurdCounts) {
    const std::vector<uint8_t> good = VoltRecord(ThreePoints());
    auto withSlot = [](int slotIndex, int32_t value) {
        VoltRecordFields fields = ThreePoints();
        fields.params[size_t(slotIndex)] = value;
        return fields;
    };
    VoltRecordFields rawCountTooBig = withSlot(slot::RawDataFlag, 1);
    rawCountTooBig.raw = {1.0F, 2.0F};
    rawCountTooBig.rawCountField = 3;
    VoltRecordFields rawCountNegative = withSlot(slot::RawDataFlag, 1);
    rawCountNegative.rawCountField = -1;
    VoltRecordFields rawCountOutside = withSlot(slot::RawDataFlag, 1);
    rawCountOutside.lengthField = static_cast<int32_t>(good.size());  // without the count
    VoltRecordFields lengthPastFile = ThreePoints();
    lengthPastFile.lengthField = static_cast<int32_t>(good.size() + 1);
    VoltRecordFields lengthZero = ThreePoints();
    lengthZero.lengthField = 0;
    VoltRecordFields lengthNegative = ThreePoints();
    lengthNegative.lengthField = -300;
    VoltRecordFields slotCountNegative = ThreePoints();
    slotCountNegative.slotCount = -1;
    // The name runs to the end of its record: no NUL inside the record.
    std::vector<uint8_t> nameWithoutNul = Bytes().I32(10).Raw("abcdef", 6).data;
    // The record claims 12 bytes, the comment's NUL lies beyond them.
    std::vector<uint8_t> commentWithoutNul = Bytes().I32(12).Str("ab").Raw("cdefghij", 6).data;
    std::vector<uint8_t> slotsCut = Bytes().I32(14).Str("").Str("").I32(64).I32(1).data;

    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"point count beyond the record", VoltFile({VoltRecord(withSlot(slot::PointCount, 4))})},
        {"point count negative", VoltFile({VoltRecord(withSlot(slot::PointCount, -5))})},
        {"point count absurd", VoltFile({VoltRecord(withSlot(slot::PointCount, 0x7fffffff))})},
        {"raw count beyond the record", VoltFile({VoltRecord(rawCountTooBig)})},
        {"raw count negative", VoltFile({VoltRecord(rawCountNegative)})},
        {"raw flag set, raw count outside the record", VoltFile({VoltRecord(rawCountOutside)})},
        {"length past the end of the file", VoltFile({VoltRecord(lengthPastFile)})},
        {"length zero", VoltFile({VoltRecord(lengthZero)})},
        {"length negative", VoltFile({VoltRecord(lengthNegative)})},
        {"slot count negative", VoltFile({VoltRecord(slotCountNegative)})},
        {"name without NUL", VoltFile({nameWithoutNul})},
        {"comment without NUL", VoltFile({commentWithoutNul})},
        {"slots cut by the record length", VoltFile({slotsCut})},
        {"file cut inside the points", Cut(VoltFile({good}), 4 + good.size() - 9)},
        {"file cut inside the length", Cut(VoltFile({good}), 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurveStore store;
        const std::vector<int> codes = ReadAll(c.file, store);
        ASSERT_EQ(codes.size(), 1u);
        EXPECT_EQ(codes[0], read_code::Damaged);
        EXPECT_EQ(store.Count(), 0);
    }
}

TEST(VoltReader, AbsurdRecordCountKeepsTheRecordsThatArePresent) {
    const auto file =
        VoltFile({VoltRecord(ThreePoints("a")), VoltRecord(ThreePoints("b"))}, 0x7fffffff);
    const FileIndex index = ReadVoltIndex(file);
    EXPECT_TRUE(index.damaged);
    ASSERT_EQ(index.entries.size(), 2u);
    CurveStore store;
    EXPECT_EQ(ReadAll(file, store), (std::vector<int>{1, 1, read_code::Damaged}));
    EXPECT_EQ(store.Count(), 2);

    const FileIndex negative = ReadVoltIndex(VoltFile({}, -3));
    EXPECT_TRUE(negative.damaged);
    EXPECT_TRUE(negative.entries.empty());
}

TEST(VoltReader, MoreSlotsThanKnownIsIncompatibleAndFewerLeaveTheRestZero) {
    VoltRecordFields wide = ThreePoints();
    wide.slotCount = 65;
    CurveStore store;
    const auto wideFile = VoltFile({VoltRecord(wide)});
    const CurveReadResult refused = ReadVoltCurve(wideFile, "k1", "f", store);
    EXPECT_EQ(refused.code, read_code::NoRecords);
    EXPECT_TRUE(refused.incompatible);
    EXPECT_EQ(store.Count(), 0);

    VoltRecordFields narrow = ThreePoints();
    narrow.slotCount = 60;
    for (int s = 0; s < 64; ++s) narrow.params[size_t(s)] = s == slot::PointCount ? 3 : 1000 + s;
    const auto narrowFile = VoltFile({VoltRecord(narrow)});
    const CurveReadResult read = ReadVoltCurve(narrowFile, "k1", "f", store);
    ASSERT_EQ(read.code, 1);
    const Curve& curve = *store.At(read.first);
    for (int s = 0; s < 64; ++s) {
        const int32_t expected = s >= 60 ? 0 : s == slot::PointCount ? 3 : 1000 + s;
        EXPECT_EQ(curve.GetParam(s), expected) << "slot " << s;
    }
    EXPECT_EQ(curve.GetCount(), 3);
    EXPECT_EQ(curve.GetCurrent(2), 2.25);
}

TEST(VoltReader, ReadsFieldsAsStoredAndTakesTheUnitCode) {
    VoltRecordFields fields = ThreePoints(
        "\xA3\xF3"
        "d\x9F");                           // "Łódź" in Windows-1250
    fields.comment = "za\xBF\xF3\xB3\xE6";  // "zażółć"
    fields.params[slot::CurrentRange] = 1;
    fields.params[slot::Electrode] = 4;
    fields.params[slot::RawDataFlag] = 1;
    fields.raw = {0.5F, -1.25F};
    CurveStore store;
    const auto file = VoltFile({VoltRecord(fields)});
    const CurveReadResult read = ReadVoltCurve(file, "Łódź", "/data/a.volt", store);
    ASSERT_EQ(read.code, 1);
    const Curve& curve = *store.At(read.first);
    EXPECT_EQ(curve.GetName(), "Łódź");
    EXPECT_EQ(curve.GetComment(), "zażółć");
    EXPECT_EQ(curve.GetFileName(), "/data/a.volt");
    EXPECT_EQ(curve.CopyTimes(), (std::vector<double>{0, 40, 80}));
    EXPECT_EQ(curve.CopyPotentials(), (std::vector<double>{-100, -99, -98}));
    EXPECT_EQ(curve.CopyRaw(), (std::vector<float>{0.5F, -1.25F}));
    EXPECT_EQ(curve.RawSetting(), 1.0);
    EXPECT_EQ(curve.Capacity(), 13);  // PointCount + 10
    EXPECT_EQ(store.UnitCode(), 8);
}

TEST(VoltReader, RawFlagWithoutSamplesReadsBackCleared) {
    VoltRecordFields fields = ThreePoints();
    fields.params[slot::RawDataFlag] = 1;
    CurveStore store;
    const auto file = VoltFile({VoltRecord(fields)});
    ASSERT_EQ(ReadVoltCurve(file, "k1", "f", store).code, 1);
    EXPECT_EQ(store.At(0)->GetParam(slot::RawDataFlag), 0);
    EXPECT_EQ(store.At(0)->GetRawCount(), 0);
}

TEST(VoltReader, PointCountBelowTheStoredPointsReadsFewerAndTheNextRecordStillReads) {
    VoltRecordFields first = ThreePoints("a");
    first.params[slot::PointCount] = 2;
    const auto file = VoltFile({VoltRecord(first), VoltRecord(ThreePoints("b"))});
    CurveStore store;
    EXPECT_EQ(ReadAll(file, store), (std::vector<int>{1, 1}));
    EXPECT_EQ(store.At(0)->GetCount(), 2);
    EXPECT_EQ(store.At(1)->GetName(), "b");
    EXPECT_EQ(store.At(1)->GetCount(), 3);
}

TEST(VoltReader, ByNameFindsTheFirstExactMatchButLoadingTakesEachRecord) {
    VoltRecordFields one = ThreePoints("dup");
    one.comment = "first";
    VoltRecordFields two = ThreePoints("dup");
    two.comment = "second";
    const auto bytes = VoltFile({VoltRecord(one), VoltRecord(two), VoltRecord(ThreePoints("K1"))});
    CurveStore store;
    ASSERT_EQ(ReadVoltCurve(bytes, "dup", "f", store).code, 1);
    EXPECT_EQ(store.At(0)->GetComment(), "first");
    EXPECT_EQ(ReadVoltCurve(bytes, "k1", "f", store).code, read_code::NotFound);  // case counts
    EXPECT_EQ(ReadVoltCurve(VoltFile({}), "k1", "f", store).code, read_code::NoRecords);

    test::TempDir dir;
    test::WriteFile(dir / "dup.volt", bytes);
    CurveStore loaded;
    const LoadResult all =
        LoadCurveFile((dir / "dup.volt").string(), 0, CurveFileKind::Volt, loaded);
    EXPECT_EQ(all.status, LoadResult::Status::Done);
    ASSERT_EQ(loaded.Count(), 3);
    EXPECT_EQ(loaded.At(1)->GetComment(), "second");
    EXPECT_EQ(loaded.CurrentIndex(), 2);  // the last curve read is current

    CurveStore second;
    LoadCurveFile((dir / "dup.volt").string(), 2, CurveFileKind::Volt, second);
    ASSERT_EQ(second.Count(), 1);
    EXPECT_EQ(second.At(0)->GetComment(), "second");
}

TEST(LoadCurveFile, ReportsWhatStoppedTheLoadAndKeepsTheCurvesBeforeIt) {
    test::TempDir dir;
    VoltRecordFields wide = ThreePoints("w");
    wide.slotCount = 70;
    VoltRecordFields bad = ThreePoints("bad");
    bad.params[slot::PointCount] = 9;
    test::WriteFile(dir / "wide.volt", VoltFile({VoltRecord(ThreePoints("a")), VoltRecord(wide)}));
    test::WriteFile(dir / "bad.volt", VoltFile({VoltRecord(ThreePoints("a")), VoltRecord(bad)}));
    test::WriteFile(dir / "empty.volt", VoltFile({}));

    struct Case {
        const char* file;
        int selection;
        LoadResult::Status status;
        bool incompatible;
        int curves;
    } cases[] = {
        {"wide.volt", 0, LoadResult::Status::ReadFailed, true, 1},
        {"bad.volt", 0, LoadResult::Status::ReadFailed, false, 1},
        {"bad.volt", 1, LoadResult::Status::Done, false, 1},
        {"bad.volt", 3, LoadResult::Status::ReadFailed, false, 0},  // no third curve
        {"empty.volt", 0, LoadResult::Status::NoCurves, false, 0},
        {"missing.volt", 0, LoadResult::Status::CannotOpen, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " selection " + std::to_string(c.selection));
        CurveStore store;
        const LoadResult result =
            LoadCurveFile((dir / c.file).string(), c.selection, CurveFileKind::Volt, store);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.incompatible, c.incompatible);
        EXPECT_EQ(store.Count(), c.curves);
        EXPECT_EQ(result.folder, dir.Path().string());
    }
}

// The progress reports each record once it is in the store, and stops with a failing record.
TEST(LoadCurveFile, ReportsProgressRecordByRecord) {
    test::TempDir dir;
    VoltRecordFields bad = ThreePoints("bad");
    bad.params[slot::PointCount] = 9;
    const auto a = VoltRecord(ThreePoints("a"));
    test::WriteFile(dir / "three.volt", VoltFile({a, VoltRecord(ThreePoints("b")), a}));
    test::WriteFile(dir / "bad.volt", VoltFile({a, VoltRecord(bad), a}));
    struct Case {
        const char* file;
        int selection;
        std::vector<std::pair<int, int>> calls;
    } cases[] = {
        {"three.volt", 0, {{1, 3}, {2, 3}, {3, 3}}},
        {"three.volt", 2, {{1, 1}}},
        {"bad.volt", 0, {{1, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " selection " + std::to_string(c.selection));
        CurveStore store;
        std::vector<std::pair<int, int>> calls;
        LoadCurveFile((dir / c.file).string(), c.selection, CurveFileKind::Volt, store, nullptr,
                      [&](int done, int total) {
                          EXPECT_EQ(store.Count(), done);
                          calls.emplace_back(done, total);
                      });
        EXPECT_EQ(calls, c.calls);
    }
}

TEST(LoadCurveFile, AllCurvesActiveStaysInForce) {
    test::TempDir dir;
    test::WriteFile(dir / "two.volt",
                    VoltFile({VoltRecord(ThreePoints("a")), VoltRecord(ThreePoints("b"))}));
    CurveStore store;
    store.SelectCurve(CurveStore::AllCurves);
    LoadCurveFile((dir / "two.volt").string(), 0, CurveFileKind::Volt, store);
    EXPECT_EQ(store.Count(), 2);
    EXPECT_EQ(store.CurrentIndex(), CurveStore::AllCurves);
}

}  // namespace
}  // namespace quorvel
