// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>

#include "core/curve_params.h"
#include "core/curve_store.h"
#include "files/curve_file_loader.h"
#include "files/file_builder.h"
#include "files/volt_append.h"
#include "files/volt_file.h"

namespace quorvel {
namespace {

using test::VoltFile;
using test::VoltRecord;
using test::VoltRecordFields;

// Point k is (20k, -100 + k, 0.25k), so point 1 is (20, -99, 0.25), and the tests can write down
// expected columns by hand. PointCount equals the points added; tests that need the two to differ
// set the slot afterwards. With raw, the flag is set and room for the three samples is prepared
// before they are added.
std::unique_ptr<Curve> MakeCurve(const std::string& name, int points, bool raw = false) {
    auto curve = std::make_unique<Curve>(points + 5);
    curve->SetName(name);
    curve->SetParam(slot::PointCount, points);
    for (int k = 0; k < points; ++k) curve->AddPoint(k * 20.0, -100.0 + k, 0.25 * k);
    if (raw) {
        curve->SetParam(slot::RawDataFlag, 1);
        curve->PrepareRaw(3, 1);
        for (float f : {0.5F, 1.5F, -2.0F}) curve->AddRaw(f);
    }
    return curve;
}

// Appends with the default mode. The curve is not const because a successful append may rename it
// and records the path in it.
AppendResult AppendOne(const std::string& path, Curve& curve) {
    Curve* list[] = {&curve};
    return AppendVoltCurves(path, list);
}

// The expected bytes come from the test's own builder, not from the code under test, so the
// comparison covers the record count, the lengths and every field of the record at once.
TEST(VoltAppend, NewFileHoldsOneRecordInTheDocumentedLayout) {
    test::TempDir dir;
    const std::string path = (dir / "new.volt").string();
    auto curve = MakeCurve("k1", 2, true);
    curve->SetComment("zażółć");
    curve->SetParam(slot::Technique, 2);
    ASSERT_EQ(AppendOne(path, *curve).code, append_code::Ok);

    VoltRecordFields expected;
    expected.name = "k1";
    // The same text in Windows-1250: one byte per letter, where UTF-8 needs two for each of the
    // four Polish ones.
    expected.comment = "za\xBF\xF3\xB3\xE6";
    expected.params[slot::Technique] = 2;
    expected.params[slot::PointCount] = 2;
    expected.params[slot::RawDataFlag] = 1;
    expected.points = {{0, -100, 0}, {20, -99, 0.25}};
    expected.raw = {0.5F, 1.5F, -2.0F};
    EXPECT_EQ(test::ReadFile(path), VoltFile({VoltRecord(expected)}));
    EXPECT_EQ(curve->GetFileName(), path);
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

// The two counts are independent: the PointCount slot keeps the 5 points that were planned, while
// the record holds the 3 that exist. Likewise the raw flag stays 1 although no samples follow, so
// a reader must go by the stored counts and not by the slots.
TEST(VoltAppend, WritesCountPointsAndRawFlagWithoutSamplesAsZeroCount) {
    test::TempDir dir;
    const std::string path = (dir / "f.volt").string();
    auto curve = MakeCurve("m", 3);
    curve->SetParam(slot::PointCount, 5);  // a measurement that stopped early
    curve->SetParam(slot::RawDataFlag, 1);
    ASSERT_EQ(AppendOne(path, *curve).code, append_code::Ok);
    VoltRecordFields expected;
    expected.name = "m";
    expected.params[slot::PointCount] = 5;
    expected.params[slot::RawDataFlag] = 1;
    expected.points = {{0, -100, 0}, {20, -99, 0.25}, {40, -98, 0.5}};
    EXPECT_EQ(test::ReadFile(path), VoltFile({VoltRecord(expected)}));
}

// The suffix is the lowest free two-digit number, not one more than the highest: with "ABC" and
// "ABC01" present, "abc" becomes "abc00". The curve keeps its own spelling in front of the suffix.
// Case is ignored for Polish letters too, across the two encodings.
TEST(VoltAppend, NameTakenIgnoringCaseGetsTheFirstFreeSuffix) {
    struct Case {
        // Some literals below are split because a hex escape swallows every hex digit after it:
        // without the break, the letter D or d would become part of the preceding byte.
        std::vector<std::string> inFile;  // Windows-1250 bytes
        std::string curve;                // UTF-8
        std::string stored;               // UTF-8
    } cases[] = {
        {{"ABC"}, "abc", "abc00"},
        {{"ABC", "abc00"}, "abc", "abc01"},
        {{"ABC", "ABC01"}, "abc", "abc00"},
        {{"x"}, "abc", "abc"},
        {{"\xA3\xD3"
          "D\x8F"},
         "łódź",
         "łódź00"},  // "ŁÓDŹ"
        {{"\xA3\xF3"
          "d\x9F"},
         "Łódź",
         "Łódź00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        test::TempDir dir;
        const std::string path = (dir / "f.volt").string();
        std::vector<std::vector<uint8_t>> records;
        for (const auto& name : c.inFile) {
            VoltRecordFields fields;
            fields.name = name;
            records.push_back(VoltRecord(fields));
        }
        test::WriteFile(path, VoltFile(records));
        auto curve = MakeCurve(c.curve, 1);
        const AppendResult result = AppendOne(path, *curve);
        ASSERT_EQ(result.code, append_code::Ok);
        EXPECT_EQ(result.appendName, c.stored);
        // The caller's curve takes the new name as well, so memory and file agree.
        EXPECT_EQ(curve->GetName(), c.stored);
        CurveStore store;
        LoadCurveFile(path, 0, CurveFileKind::Volt, store);
        // New records go to the end, so the appended curve is the last one loaded and the earlier
        // records are all still there.
        ASSERT_EQ(store.Count(), int(c.inFile.size()) + 1);
        EXPECT_EQ(store.At(store.Count() - 1)->GetName(), c.stored);
    }
}

// A file holding "abc" and abc00 ... abc99: no name is left for another "abc".
std::vector<uint8_t> FullFamily() {
    std::vector<std::vector<uint8_t>> records;
    VoltRecordFields fields;
    fields.name = "abc";
    records.push_back(VoltRecord(fields));
    for (int n = 0; n < 100; ++n) {
        // Pads to two digits, so 7 gives "ABC07". Upper case makes the search for a free name
        // depend on ignoring case here too.
        fields.name = "ABC" + std::string(n < 10 ? "0" : "") + std::to_string(n);
        records.push_back(VoltRecord(fields));
    }
    return VoltFile(records);
}

// Covers a refusal by name, by the check of the existing records and by size. The second target
// claims 2 records but holds 1. Whatever the reason, the file must stay the same byte for byte and
// the count of appended curves must be 0.
TEST(VoltAppend, FailuresLeaveTheTargetUntouched) {
    struct Case {
        const char* what;
        std::vector<uint8_t> target;
        int code;
    } cases[] = {
        {"no free name", FullFamily(), append_code::NoFreeName},
        {"record count above the records", VoltFile({VoltRecord(VoltRecordFields{})}, 2),
         append_code::CheckFailed},
        {"shorter than four bytes", {1, 0}, append_code::BadSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string path = (dir / "f.volt").string();
        test::WriteFile(path, c.target);
        auto curve = MakeCurve("abc", 2);
        const AppendResult result = AppendOne(path, *curve);
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.appended, 0);
        EXPECT_EQ(test::ReadFile(path), c.target);
        // Name and path may change only once the record is in the file; otherwise the curve would
        // claim to be stored where it is not.
        EXPECT_EQ(curve->GetName(), "abc");
        EXPECT_EQ(curve->GetFileName(), "");
    }
}

TEST(VoltAppend, FileSystemFailuresAreReportedAndKeepTheTarget) {
    test::TempDir dir;
    const std::string path = (dir / "f.volt").string();
    const auto original = VoltFile({VoltRecord(VoltRecordFields{})});
    test::WriteFile(path, original);
    auto curve = MakeCurve("x", 1);

    // A folder in place of the target cannot be read as a curve file.
    std::filesystem::create_directory(dir / "folder.volt");
    EXPECT_EQ(AppendOne((dir / "folder.volt").string(), *curve).code, append_code::CannotOpen);
    // Nor can a file be created in a folder that does not exist.
    EXPECT_EQ(AppendOne((dir / "none" / "f.volt").string(), *curve).code, append_code::CannotOpen);
    // Neither failed attempt may leave its path in the curve.
    EXPECT_EQ(curve->GetFileName(), "");
}

// Appending a list must give the same file, names and codes as separate calls. For that, names
// given earlier in the pass count as taken: "abc", "ABC", "abc" become "abc", "ABC00", "abc01". A
// failure keeps what was appended before it: in the last case "x" is written, "abc" finds no name
// and "y" is not tried.
TEST(VoltAppend, ManyCurvesInOnePassEqualAppendingThemOneByOne) {
    struct Case {
        const char* what;
        std::vector<uint8_t> start;  // empty: no file
        std::vector<std::string> names;
        int appended;
        int code;
    } cases[] = {
        {"new file, colliding names", {}, {"abc", "ABC", "abc", "x", "abc00"}, 5, append_code::Ok},
        {"existing records",
         VoltFile({VoltRecord(VoltRecordFields{})}),
         {"k1", "k1", "K100"},
         3,
         append_code::Ok},
        {"stops at the first curve without a free name",
         FullFamily(),
         {"x", "abc", "y"},
         1,
         append_code::NoFreeName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string onePass = (dir / "one.volt").string();
        const std::string sequential = (dir / "seq.volt").string();
        if (!c.start.empty()) {
            test::WriteFile(onePass, c.start);
            test::WriteFile(sequential, c.start);
        }
        // Two equal sets are needed because appending changes the curves; names altered by the
        // first run would spoil the second.
        std::vector<std::unique_ptr<Curve>> a, b;
        std::vector<Curve*> list;
        for (size_t k = 0; k < c.names.size(); ++k) {
            // Point counts grow with k and every second curve has raw samples, so the records
            // differ in length and a wrong offset cannot go unnoticed.
            a.push_back(MakeCurve(c.names[k], int(k) + 1, k % 2 == 0));
            b.push_back(MakeCurve(c.names[k], int(k) + 1, k % 2 == 0));
            list.push_back(a.back().get());
        }
        const AppendResult together = AppendVoltCurves(onePass, list);
        AppendResult last;
        int appendedOneByOne = 0;
        for (auto& curve : b) {
            last = AppendOne(sequential, *curve);
            // Stops where the single pass stops; going on would store "y" and make the files
            // differ.
            if (last.code != append_code::Ok) break;
            ++appendedOneByOne;
        }
        EXPECT_EQ(together.appended, c.appended);
        EXPECT_EQ(appendedOneByOne, c.appended);
        EXPECT_EQ(together.code, c.code);
        EXPECT_EQ(last.code, c.code);
        EXPECT_EQ(test::ReadFile(onePass), test::ReadFile(sequential));
        for (size_t k = 0; k < a.size(); ++k) {
            EXPECT_EQ(a[k]->GetName(), b[k]->GetName()) << k;
            // The two paths differ by design, so only whether a path was set is compared. It must
            // be set for the curves that were written and for no others.
            EXPECT_EQ(a[k]->GetFileName().empty(), b[k]->GetFileName().empty()) << k;
        }
    }
}

// Old names no longer count in this mode, but the new curves must still differ from each other:
// "K1" clashes with the new "k1" and becomes "K100", which is "K1" with the suffix 00.
TEST(VoltAppend, ReplaceModeLeavesOnlyTheNewRecords) {
    test::TempDir dir;
    const std::string path = (dir / "f.volt").string();
    test::WriteFile(path,
                    VoltFile({VoltRecord(VoltRecordFields{}), VoltRecord(VoltRecordFields{})}));
    auto a = MakeCurve("k1", 2);
    auto b = MakeCurve("K1", 3);
    Curve* list[] = {a.get(), b.get()};
    ASSERT_EQ(AppendVoltCurves(path, list, AppendMode::Replace).code, append_code::Ok);
    CurveStore store;
    LoadCurveFile(path, 0, CurveFileKind::Volt, store);
    ASSERT_EQ(store.Count(), 2);
    EXPECT_EQ(store.At(0)->GetName(), "k1");  // the old k1 records are gone
    EXPECT_EQ(store.At(1)->GetName(), "K100");
}

// Writes an empty curve, one with Polish text and one with random content in a single pass and
// compares everything after loading. Values are compared without a tolerance, so a column stored
// with less precision would fail.
TEST(VoltAppend, AnyCurveReadsBackEqualWhenPointCountEqualsCount) {
    // The fixed seed repeats the same random sequence in every run, so a failure can be
    // reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> value(-1e6, 1e6);
    std::vector<std::unique_ptr<Curve>> curves;
    curves.push_back(MakeCurve("empty", 0));
    auto polish = MakeCurve("Żółw ąę", 4, true);
    // Every character here has a Windows-1250 code, including the micro sign and the dash; any
    // other would come back as a question mark.
    polish->SetComment("Pomiar w buforze octanowym; stężenie 5 µg/l — próbka ŚĆŃ");
    curves.push_back(std::move(polish));
    auto random = std::make_unique<Curve>(300);
    random->SetName("rnd");
    random->SetComment(std::string(199, 'c'));
    CurveParams params{};
    for (auto& p : params) p = static_cast<int32_t>(rng());
    // Set after the random fill, which would otherwise leave a point count unrelated to the 250
    // points added below, and raw data settings that do not match the samples.
    params[slot::PointCount] = 250;
    params[slot::RawDataFlag] = 3;
    random->SetParams(params);
    for (int k = 0; k < 250; ++k) random->AddPoint(value(rng), value(rng), value(rng));
    random->PrepareRaw(1000, 3);
    // Narrowed to float before it is stored in the curve, so the later comparison sees the same
    // value on both sides.
    for (int k = 0; k < 1000; ++k) random->AddRaw(static_cast<float>(value(rng)));
    curves.push_back(std::move(random));

    test::TempDir dir;
    const std::string path = (dir / "rt.volt").string();
    std::vector<Curve*> list;
    for (auto& c : curves) list.push_back(c.get());
    ASSERT_EQ(AppendVoltCurves(path, list).code, append_code::Ok);

    CurveStore store;
    ASSERT_EQ(LoadCurveFile(path, 0, CurveFileKind::Volt, store).status, LoadResult::Status::Done);
    ASSERT_EQ(store.Count(), int(curves.size()));
    for (size_t k = 0; k < curves.size(); ++k) {
        const Curve& written = *curves[k];
        const Curve& read = *store.At(int(k));
        SCOPED_TRACE(written.GetName());
        EXPECT_EQ(read.GetName(), written.GetName());
        EXPECT_EQ(read.GetComment(), written.GetComment());
        EXPECT_EQ(read.Params(), written.Params());
        EXPECT_EQ(read.CopyTimes(), written.CopyTimes());
        EXPECT_EQ(read.CopyPotentials(), written.CopyPotentials());
        EXPECT_EQ(read.CopyCurrents(), written.CopyCurrents());
        EXPECT_EQ(read.CopyRaw(), written.CopyRaw());
    }
}

// Each character gives one question mark, not one per UTF-8 byte: "α" takes two bytes and "≈"
// three, yet both become a single "?". Such a save still succeeds, although the original text
// cannot be recovered from the file.
TEST(VoltAppend, CharactersWithoutAWindows1250CodeAreStoredAsQuestionMarks) {
    test::TempDir dir;
    const std::string path = (dir / "q.volt").string();
    auto curve = MakeCurve("α-β", 1);
    curve->SetComment("π ≈ 3");
    ASSERT_EQ(AppendOne(path, *curve).code, append_code::Ok);
    CurveStore store;
    LoadCurveFile(path, 0, CurveFileKind::Volt, store);
    ASSERT_EQ(store.Count(), 1);
    EXPECT_EQ(store.At(0)->GetName(), "?-?");
    EXPECT_EQ(store.At(0)->GetComment(), "? ? 3");
}

// A file passes only if its records, followed one after another by their lengths, end exactly at
// its last byte. A single extra byte is enough to fail, and so is a file without records, even
// though its count is consistent.
TEST(VoltAppend, VerificationRefusesFilesThatDoNotWalk) {
    VoltRecordFields fields;
    // Twenty points of three 8-byte values take 480 bytes, which keeps this file well above the
    // 240-byte minimum, so the cases derived from it fail for their own reason and not for their
    // size.
    fields.points.assign(20, {1, 2, 3});
    const auto good = VoltFile({VoltRecord(fields)});
    auto grown = good;
    grown.push_back(0);
    auto lengthCut = good;
    // The file opens with a four-byte record count, so offset 4 is the first byte of the first
    // record, where its length stands.
    lengthCut[4] = 100;  // the record claims fewer bytes than it holds
    auto tiny = VoltFile({VoltRecord(VoltRecordFields{})});
    tiny.resize(200);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
    } cases[] = {
        {"whole file", good, true},
        {"one byte more", grown, false},
        {"record length too short", lengthCut, false},
        {"below 240 bytes", tiny, false},
        {"no records", VoltFile({}), false},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteFile(dir / "v.volt", c.bytes);
        // The check of a file on disk and the check of bytes in memory must give the same verdict
        // for the same content.
        EXPECT_EQ(VerifyVoltFile((dir / "v.volt").string()), c.ok);
        EXPECT_EQ(CheckVoltBytes(c.bytes), c.ok);
    }
}

}  // namespace
}  // namespace quorvel
