// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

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

// Checks how .volt records are read, both from bytes in memory and through LoadCurveFile from a
// temporary folder. Inputs are built field by field: a VoltRecordFields is altered, VoltRecord
// turns it into bytes and VoltFile puts a record count in front, so a test can make one field
// contradict the rest. ReadAll then reads the records in order into a CurveStore, and the tests
// compare the returned codes with what the store holds. The large-file test takes the in-memory
// reader as its reference for the loader, so a fault common to both would not show there.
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
    // Runs to the count the file claims, not to the number of entries indexed, so a claim beyond
    // the records present ends in a failing read. With a claim of 0x7fffffff it is the break on a
    // code of zero or less that ends the loop; the failing code is kept as the last element.
    for (int k = 0; k < index.fileCurveCount; ++k) {
        const int code = ReadVoltEntry(file, index, k, "/x/f.volt", store).code;
        codes.push_back(code);
        if (code <= 0) break;
    }
    return codes;
}

// Takes the bytes by value, so the caller's vector keeps its full length and can be cut again
// elsewhere. A size above the present one would pad with zeros instead of cutting.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

TEST(VoltReader, RefusesRecordsThatReachPastTheirEndOrHoldAbsurdCounts) {
    const std::vector<uint8_t> good = VoltRecord(ThreePoints());
    // Changes one slot of a fresh three-point record and leaves the points alone, so a PointCount
    // of 4 claims one point more than the record holds.
    auto withSlot = [](int slotIndex, int32_t value) {
        VoltRecordFields fields = ThreePoints();
        fields.params[size_t(slotIndex)] = value;
        return fields;
    };
    // The flag has to be set for the raw count to matter. Two samples are written while the count
    // field claims three, so the last one would lie past the end of the record.
    VoltRecordFields rawCountTooBig = withSlot(slot::RawDataFlag, 1);
    rawCountTooBig.raw = {1.0F, 2.0F};
    rawCountTooBig.rawCountField = 3;
    VoltRecordFields rawCountNegative = withSlot(slot::RawDataFlag, 1);
    rawCountNegative.rawCountField = -1;
    VoltRecordFields rawCountOutside = withSlot(slot::RawDataFlag, 1);
    // good has no raw part, so its size used as the length ends this record just before its raw
    // count. The count's bytes are in the file all the same; the reader has to respect the
    // record's end and not merely the file's.
    rawCountOutside.lengthField = static_cast<int32_t>(good.size());  // without the count
    VoltRecordFields lengthPastFile = ThreePoints();
    // One byte too many is enough: the record is the last in its file, so its claimed end lies one
    // byte past the data.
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
    // The length counts its own word: 4 + 1 + 1 for the two empty strings + 4 for the slot count +
    // 4 for one slot = 14. The record announces 64 slots and has room for one.
    std::vector<uint8_t> slotsCut = Bytes().I32(14).Str("").Str("").I32(64).I32(1).data;

    struct Case {
        const char* what;
        // The two cut files start from a sound record. The 4 in the first size is the record
        // count, so the cut takes the last 9 bytes of the record; a size of 6 keeps the record
        // count and half of the four-byte length word.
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
        // Must stop the test on failure, since codes[0] is read next. One code is expected even
        // where the record has no usable length, because the file still claims one record.
        ASSERT_EQ(codes.size(), 1u);
        EXPECT_EQ(codes[0], read_code::Damaged);
        // A refused record must leave nothing behind, not even a curve with the fields read before
        // the damage was met.
        EXPECT_EQ(store.Count(), 0);
    }
}

// A wrong count in the file's head must not cost the operator the records that are there, nor make
// the index allocate or loop by that count. The index marks the file as damaged and lists the two
// records found.
TEST(VoltReader, AbsurdRecordCountKeepsTheRecordsThatArePresent) {
    const auto file =
        VoltFile({VoltRecord(ThreePoints("a")), VoltRecord(ThreePoints("b"))}, 0x7fffffff);
    const FileIndex index = ReadVoltIndex(file);
    EXPECT_TRUE(index.damaged);
    ASSERT_EQ(index.entries.size(), 2u);
    CurveStore store;
    // The third code comes from asking for entry 2 when the index holds entries 0 and 1: an entry
    // past the list has to give Damaged instead of being looked up.
    EXPECT_EQ(ReadAll(file, store), (std::vector<int>{1, 1, read_code::Damaged}));
    EXPECT_EQ(store.Count(), 2);

    const FileIndex negative = ReadVoltIndex(VoltFile({}, -3));
    EXPECT_TRUE(negative.damaged);
    EXPECT_TRUE(negative.entries.empty());
}

// Records may carry another number of slots than the 64 known here. One with 65 is refused as a
// whole; one with 60 is read, and slots 60 to 63 become zero.
TEST(VoltReader, MoreSlotsThanKnownIsIncompatibleAndFewerLeaveTheRestZero) {
    VoltRecordFields wide = ThreePoints();
    wide.slotCount = 65;
    CurveStore store;
    const auto wideFile = VoltFile({VoltRecord(wide)});
    const CurveReadResult refused = ReadVoltCurve(wideFile, "k1", "f", store);
    // NoRecords is also the code for a file with no records at all, so the incompatible flag is
    // what tells the two cases apart.
    EXPECT_EQ(refused.code, read_code::NoRecords);
    EXPECT_TRUE(refused.incompatible);
    EXPECT_EQ(store.Count(), 0);

    VoltRecordFields narrow = ThreePoints();
    narrow.slotCount = 60;
    // Each slot gets its own value, 1000 plus its number, so a shift by even one slot shows.
    // PointCount has to stay 3, as it decides how many points are read.
    for (int s = 0; s < 64; ++s) narrow.params[size_t(s)] = s == slot::PointCount ? 3 : 1000 + s;
    const auto narrowFile = VoltFile({VoltRecord(narrow)});
    const CurveReadResult read = ReadVoltCurve(narrowFile, "k1", "f", store);
    ASSERT_EQ(read.code, 1);
    const Curve& curve = *store.At(read.first);
    for (int s = 0; s < 64; ++s) {
        const int32_t expected = s >= 60 ? 0 : s == slot::PointCount ? 3 : 1000 + s;
        EXPECT_EQ(curve.GetParam(s), expected) << "slot " << s;
    }
    // The points follow the stored slots, so they start four slots earlier than in a record of 64.
    // A reader that skipped 64 slots regardless would get the last current wrong.
    EXPECT_EQ(curve.GetCount(), 3);
    EXPECT_EQ(curve.GetCurrent(2), 2.25);
}

TEST(VoltReader, ReadsFieldsAsStoredAndTakesTheUnitCode) {
    // The literal is split because a hex escape takes in all hex digits after it: written in one
    // piece, \xF3 followed by d would be read as \xF3d.
    VoltRecordFields fields = ThreePoints(
        "\xA3\xF3"
        "d\x9F");                           // "Łódź" in Windows-1250
    fields.comment = "za\xBF\xF3\xB3\xE6";  // "zażółć"
    fields.params[slot::CurrentRange] = 1;
    fields.params[slot::Electrode] = 4;
    fields.params[slot::RawDataFlag] = 1;
    // Two samples beside three points: the raw count is a number of its own and does not follow
    // from the point count. Both values are exact in a float, so they can be compared for
    // equality.
    fields.raw = {0.5F, -1.25F};
    CurveStore store;
    const auto file = VoltFile({VoltRecord(fields)});
    // The name is asked for in UTF-8 while the record holds Windows-1250 bytes, so the match has
    // to be made on the converted name.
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

// A set flag with an empty raw part is no damage: the record reads with code 1, but the flag is
// cleared so that the curve does not claim samples it lacks.
TEST(VoltReader, RawFlagWithoutSamplesReadsBackCleared) {
    VoltRecordFields fields = ThreePoints();
    fields.params[slot::RawDataFlag] = 1;
    CurveStore store;
    const auto file = VoltFile({VoltRecord(fields)});
    ASSERT_EQ(ReadVoltCurve(file, "k1", "f", store).code, 1);
    EXPECT_EQ(store.At(0)->GetParam(slot::RawDataFlag), 0);
    EXPECT_EQ(store.At(0)->GetRawCount(), 0);
}

// The third point of the first record stays unread between its second point and record "b". The
// next record is therefore found by the length word; going on from where the points ended would
// take that third point for a record.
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
    // The file holds "K1" but not "k1". A name that is missing among records gives NotFound, while
    // a file without records gives NoRecords, as the next check shows.
    EXPECT_EQ(ReadVoltCurve(bytes, "k1", "f", store).code, read_code::NotFound);  // case counts
    EXPECT_EQ(ReadVoltCurve(VoltFile({}), "k1", "f", store).code, read_code::NoRecords);

    test::TempDir dir;
    test::WriteFile(dir / "dup.volt", bytes);
    CurveStore loaded;
    // Selection 0 loads all records, duplicates included. Other selections count from one, so the
    // 2 used further down takes the second record alone.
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
    // Claims nine points over three stored ones, which makes the record damaged but not
    // incompatible.
    bad.params[slot::PointCount] = 9;
    test::WriteFile(dir / "wide.volt", VoltFile({VoltRecord(ThreePoints("a")), VoltRecord(wide)}));
    test::WriteFile(dir / "bad.volt", VoltFile({VoltRecord(ThreePoints("a")), VoltRecord(bad)}));
    test::WriteFile(dir / "empty.volt", VoltFile({}));

    // A selection reads its own record and no other: bad.volt with selection 1 is Done although
    // its second record is damaged. Selection 3 of two records is ReadFailed, not NoCurves, which
    // is kept for a file that holds none.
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
        // The folder is reported for failed loads too, even when the file does not exist.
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
    // The total is the number of curves asked for, so selection 2 gives {1, 1} and not {2, 3}.
    // With the damaged second record the total stays 3 and the calls simply end after {1, 3}.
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
                          // Checked inside the callback, since after the load it would be too late
                          // to see whether the curve was added before or after the report.
                          EXPECT_EQ(store.Count(), done);
                          calls.emplace_back(done, total);
                      });
        EXPECT_EQ(calls, c.calls);
    }
}

// Makes a curve whose values all derive from its length and the point's index, so a block joined
// at the wrong place shows as a wrong number. The remainder by 97 gives the seven curves of the
// large file different settings, for example 18 for 20000 points and 62 for 15000. With raw set
// there are two samples to a point.
VoltRecordFields Ramp(const std::string& name, int points, bool raw) {
    VoltRecordFields fields;
    fields.name = name;
    fields.comment = "ramp " + name;
    fields.params[slot::StepOrRate] = points % 97;
    for (int k = 0; k < points; ++k) fields.points.push_back({k * 40.0, -900 + k * 0.25, 1e-3 * k});
    if (raw) {
        fields.params[slot::RawDataFlag] = 2;
        for (int k = 0; k < 2 * points; ++k) fields.raw.push_back(0.5F * float(k));
    }
    return fields;
}

void ExpectSameCurve(const Curve& got, const Curve& want) {
    EXPECT_EQ(got.GetName(), want.GetName());
    EXPECT_EQ(got.GetComment(), want.GetComment());
    EXPECT_EQ(got.GetFileName(), want.GetFileName());
    EXPECT_EQ(got.Params(), want.Params());
    EXPECT_EQ(got.Capacity(), want.Capacity());
    EXPECT_EQ(got.CopyTimes(), want.CopyTimes());
    EXPECT_EQ(got.CopyPotentials(), want.CopyPotentials());
    EXPECT_EQ(got.CopyCurrents(), want.CopyCurrents());
    EXPECT_EQ(got.CopyRaw(), want.CopyRaw());
    EXPECT_EQ(got.RawSetting(), want.RawSetting());
    // The room between count and capacity must read as zero. With columns in shared blocks, values
    // of a neighbouring curve could otherwise appear there.
    for (int k = got.GetCount(); k < got.Capacity(); ++k) EXPECT_EQ(got.GetCurrent(k), 0.0);
}

// A file of several megabytes is read in blocks with its columns in large shared blocks:
// records straddle the blocks, one is longer than a block, and the file is cut in the count,
// in a length word, between records and inside the last record. Every load gives what reading
// the whole file in memory gives.
TEST(LoadCurveFile, ALargeFileReadsAsTheWholeFileInMemory) {
    const std::vector<std::vector<uint8_t>> records = {
        VoltRecord(Ramp("a", 20000, false)), VoltRecord(Ramp("b", 3, true)),
        VoltRecord(Ramp("c", 15000, true)),  VoltRecord(Ramp("d", 60000, false)),
        VoltRecord(Ramp("e", 9000, true)),   VoltRecord(Ramp("f", 2, false)),
        VoltRecord(Ramp("g", 25000, false))};
    const std::vector<uint8_t> whole = VoltFile(records);
    ASSERT_GT(whole.size(), size_t{3} << 20);
    // Starts at 4 for the record count; adding the first three records leads to the length word of
    // the fourth.
    size_t thirdLength = 4;  // where the length word of the fourth record starts
    for (size_t k = 0; k < 3; ++k) thirdLength += records[k].size();
    // In order: nothing cut, the last record five bytes short, the last record gone while the
    // count still says seven, two bytes of the fourth length word left, and half of the record
    // count left.
    const size_t cuts[] = {whole.size(), whole.size() - 5, whole.size() - records.back().size(),
                           thirdLength + 2, 2};
    test::TempDir dir;
    for (const size_t size : cuts) {
        const std::vector<uint8_t> bytes = Cut(whole, size);
        test::WriteFile(dir / "big.volt", bytes);
        // 0 loads all, 4 takes the longest record and 7 the last one. With the last record gone,
        // for instance, 0 makes six curves and fails, 4 succeeds and 7 fails.
        for (const int selection : {0, 4, 7}) {
            SCOPED_TRACE("size " + std::to_string(size) + " selection " +
                         std::to_string(selection));
            CurveStore store;
            const LoadResult got =
                LoadCurveFile((dir / "big.volt").string(), selection, CurveFileKind::Volt, store);
            // The same load from the whole file in memory.
            CurveStore want;
            const FileIndex index = ReadVoltIndex(bytes);
            // ExpectSameCurve compares file names too, so the reference curves need the path in
            // the form the loader stores.
            const std::string path = CurveFilePath((dir / "big.volt").string());
            int made = 0;
            bool failed = false;
            // Turns the one-based selection into a range from zero: 4 gives k = 3 alone, 0 gives 0
            // to 6. The 7 must follow the number of records above.
            for (int k = selection > 0 ? selection - 1 : 0; k < (selection > 0 ? selection : 7);
                 ++k) {
                failed = ReadVoltEntry(bytes, index, k, path, want).code <= 0;
                if (failed) break;
                ++made;
            }
            // A file too short for its four-byte count is refused on opening, before any record is
            // tried, so it is told apart from a failed read.
            const LoadResult::Status status = size < 4 ? LoadResult::Status::CannotOpen
                                              : failed ? LoadResult::Status::ReadFailed
                                                       : LoadResult::Status::Done;
            EXPECT_EQ(got.status, status);
            EXPECT_EQ(got.curvesMade, made);
            ASSERT_EQ(store.Count(), size < 4 ? 0 : want.Count());
            for (int k = 0; k < store.Count(); ++k) ExpectSameCurve(*store.At(k), *want.At(k));
        }
    }
}

// A named pipe or a folder under a curve file's name is refused at once, without waiting for
// a writer.
TEST(LoadCurveFile, RefusesWhatIsNotARegularFile) {
    test::TempDir dir;
    // Mode 0600 lets the test's own user open the pipe, so the refusal cannot come from missing
    // permission.
    ASSERT_EQ(::mkfifo((dir / "pipe.volt").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.volt");
    for (const char* leaf : {"pipe.volt", "folder.volt"}) {
        CurveStore store;
        EXPECT_EQ(LoadCurveFile((dir / leaf).string(), 0, CurveFileKind::Volt, store).status,
                  LoadResult::Status::CannotOpen);
    }
}

TEST(LoadCurveFile, AllCurvesActiveStaysInForce) {
    test::TempDir dir;
    test::WriteFile(dir / "two.volt",
                    VoltFile({VoltRecord(ThreePoints("a")), VoltRecord(ThreePoints("b"))}));
    CurveStore store;
    // Has to come before the load. With a single curve current, loading makes the last curve read
    // the current one; this choice must survive it.
    store.SelectCurve(CurveStore::AllCurves);
    LoadCurveFile((dir / "two.volt").string(), 0, CurveFileKind::Volt, store);
    EXPECT_EQ(store.Count(), 2);
    EXPECT_EQ(store.CurrentIndex(), CurveStore::AllCurves);
}

}  // namespace
}  // namespace quorvel
