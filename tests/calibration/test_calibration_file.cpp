// SPDX-License-Identifier: GPL-3.0-or-later
#include "calibration/calibration_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// Checks the binary calibration file at two levels: encoding and decoding of byte vectors in
// memory, and reading and writing of real files. The fixture gives each of its tests its own
// directory under the system's temporary path and removes it afterwards. The tests start from one
// three-point calibration, compare its bytes with a layout built by hand, and then damage copies
// of those bytes to see what the reader refuses and which fields of the target it leaves alone.
class CalibrationFileTest : public testing::Test {
  protected:
    void SetUp() override {
        // The test's name is part of the path, so tests of this fixture that run in parallel do
        // not delete each other's files.
        dir_ = fs::temp_directory_path() /
               ("qv_cal_" +
                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted run may have left, since TearDown did not run then.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const char* name) const { return (dir_ / name).string(); }
    static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete when the caller reads it. An empty vector still creates an empty
        // file.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    fs::path dir_;
};

// The gaps between the used rows show whether the writer packs them. The points are (1.5, 0.25),
// (3.0, 1.25) and (4.5, 2.25), values that a double holds exactly, so the tests can compare with
// ==.
Calibration ThreePointsInRows037() {
    Calibration cal;
    cal.markerFrom = 12;
    // A negative marker shows that the field is written and read as a signed number.
    cal.markerTo = -3;
    cal.unit = 4;
    const int rows[] = {0, 3, 7};
    for (int k = 0; k < 3; ++k) {
        CalibrationRow& row = cal.rows[static_cast<size_t>(rows[k])];
        row.used = 1;
        row.concentration = 1.5 * (k + 1);
        row.height = 0.25 + k;
    }
    cal.rows[5].concentration = 99.0;  // not used: not written
    return cal;
}

// Gives the lowest bytes of v, least significant first, whatever the byte order of the machine:
// Le(12, 4) is 0C 00 00 00.
std::vector<uint8_t> Le(uint64_t v, int bytes) {
    std::vector<uint8_t> out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return out;
}

TEST_F(CalibrationFileTest, ThreePointFileIsByteExact) {
    const std::vector<uint8_t> bytes = EncodeCalibrationFile(ThreePointsInRows037());
    // A header of 20 bytes and 3 records of 16 bytes each.
    ASSERT_EQ(bytes.size(), 68u);
    std::vector<uint8_t> expected;
    auto append = [&](std::vector<uint8_t> part) {
        expected.insert(expected.end(), part.begin(), part.end());
    };
    // The header in file order: markerFrom, markerTo, markerTo again, four reserved zero bytes,
    // then unit and point count with two bytes each. 0xFFFFFFFD is -3 in two's complement.
    append(Le(12, 4));
    append(Le(0xFFFFFFFDu, 4));
    append(Le(0xFFFFFFFDu, 4));
    append(Le(0, 4));
    append(Le(4, 2));
    append(Le(3, 2));
    for (int k = 0; k < 3; ++k) {
        double c = 1.5 * (k + 1), h = 0.25 + k;
        uint64_t bits;
        // Copies the bit pattern of the double; a cast to uint64_t would convert the value and
        // lose its fraction. Each record holds the concentration before the height.
        std::memcpy(&bits, &c, 8);
        append(Le(bits, 8));
        std::memcpy(&bits, &h, 8);
        append(Le(bits, 8));
    }
    EXPECT_EQ(bytes, expected);

    // The reader takes markerTo from offset 4; the copy at 8 and the reserved bytes are ignored.
    std::vector<uint8_t> altered = bytes;
    for (size_t i = 8; i < 16; ++i) altered[i] = 0x5A;
    const std::optional<CalibrationFileContent> content = DecodeCalibrationFile(altered);
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(content->markerFrom, 12);
    EXPECT_EQ(content->markerTo, -3);
    EXPECT_EQ(content->unit, 4);
    ASSERT_EQ(content->points.size(), 3u);
    EXPECT_EQ(content->points[2], std::make_pair(4.5, 2.25));
}

// Rows 0, 3 and 7 come back as rows 0, 1 and 2, because the file holds no row numbers.
TEST_F(CalibrationFileTest, RoundTripReordersUsedRows) {
    const Calibration saved = ThreePointsInRows037();
    const std::string path = Path("standards.cal");
    ASSERT_EQ(WriteCalibrationFile(saved, path), CalibrationStatus::Ok);
    EXPECT_EQ(fs::file_size(path), 68u);

    Calibration read;
    read.rows[9].used = 1;  // left from before: cleared by reading
    // Method and comment are not in the file and must survive the reading. The computed flag must
    // not, since the stored line belongs to the former points.
    read.method = 2;
    read.comment = "kept";
    read.results.computed = true;
    ASSERT_EQ(ReadCalibrationFile(read, path), CalibrationStatus::Ok);
    EXPECT_EQ(UsedRowCount(read), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(read.rows[static_cast<size_t>(k)].used, 1);
        EXPECT_EQ(read.rows[static_cast<size_t>(k)].concentration, 1.5 * (k + 1));
        EXPECT_EQ(read.rows[static_cast<size_t>(k)].height, 0.25 + k);
    }
    EXPECT_EQ(read.markerFrom, 12);
    EXPECT_EQ(read.markerTo, -3);
    EXPECT_EQ(read.unit, 4);
    EXPECT_EQ(read.fittedPointCount, 3);
    EXPECT_FALSE(read.results.computed);
    EXPECT_EQ(read.method, 2);
    EXPECT_EQ(read.comment, "kept");
}

// Each case breaks one rule of the format. The reader reports damaged content with the same status
// as a file it cannot open, and it clears the rows but leaves markers and unit as they were.
TEST_F(CalibrationFileTest, DamagedFilesAreRefused) {
    std::vector<uint8_t> good = EncodeCalibrationFile(ThreePointsInRows037());
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The point count stands at offset 18, low byte first.
    auto withCount = [&](uint16_t m) {
        std::vector<uint8_t> b = good;
        b[18] = static_cast<uint8_t>(m);
        b[19] = static_cast<uint8_t>(m >> 8);
        return b;
    };
    std::vector<uint8_t> badUnit = good;
    // The unit's low byte is at offset 16.
    badUnit[16] = 6;
    std::vector<uint8_t> sixteen = withCount(16);
    // The length matches the count exactly (276 bytes), so that only the limit of 15 points can be
    // the reason for refusal.
    sixteen.resize(20 + 16 * 16, 0);
    const Case cases[] = {
        {"empty", {}},
        {"header only, short", std::vector<uint8_t>(good.begin(), good.begin() + 19)},
        {"one byte short of its records", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"count 0", withCount(0)},
        {"count 16 with all its records", sixteen},
        {"count 65535", withCount(65535)},
        {"unit outside the table", badUnit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(DecodeCalibrationFile(c.bytes).has_value());
        const std::string path = Path("damaged.cal");
        WriteBytes(path, c.bytes);
        Calibration cal;
        // Values set beforehand make it visible what a failed reading clears and what it keeps.
        cal.rows[0].used = 1;
        cal.markerFrom = 7;
        cal.unit = 2;
        EXPECT_EQ(ReadCalibrationFile(cal, path), CalibrationStatus::OpenFailed);
        EXPECT_EQ(UsedRowCount(cal), 0);
        EXPECT_EQ(cal.markerFrom, 7);
        EXPECT_EQ(cal.unit, 2);
    }
    // Bytes after the announced records do not matter.
    std::vector<uint8_t> longer = good;
    longer.resize(good.size() + 100, 0xAB);
    ASSERT_TRUE(DecodeCalibrationFile(longer).has_value());
    EXPECT_EQ(DecodeCalibrationFile(longer)->points.size(), 3u);

    // A full calibration of 15 standards is read whole, its last record included.
    Calibration full;
    // The row's members are used, height and concentration in that order, so row 14 holds the
    // height 7 and the concentration 28.
    for (int k = 0; k < kCalibrationRows; ++k)
        full.rows[static_cast<size_t>(k)] = {1, 0.5 * k, 2.0 * k, 0.0};
    const std::string path = Path("full.cal");
    ASSERT_EQ(WriteCalibrationFile(full, path), CalibrationStatus::Ok);
    Calibration read;
    ASSERT_EQ(ReadCalibrationFile(read, path), CalibrationStatus::Ok);
    EXPECT_EQ(UsedRowCount(read), kCalibrationRows);
    EXPECT_EQ(read.rows[14].concentration, 28.0);
    EXPECT_EQ(read.rows[14].height, 7.0);
}

// A missing file clears the rows as a damaged one does. The writer does not create directories,
// and it refuses a calibration without used rows before any file appears.
TEST_F(CalibrationFileTest, MissingFileAndUnwritablePath) {
    Calibration cal = ThreePointsInRows037();
    EXPECT_EQ(ReadCalibrationFile(cal, Path("missing.cal")), CalibrationStatus::OpenFailed);
    EXPECT_EQ(UsedRowCount(cal), 0);

    Calibration saved = ThreePointsInRows037();
    EXPECT_EQ(WriteCalibrationFile(saved, Path("no_such_dir/x.cal")),
              CalibrationStatus::WriteFailed);
    Calibration empty;
    EXPECT_EQ(WriteCalibrationFile(empty, Path("empty.cal")), CalibrationStatus::TooFewPoints);
    EXPECT_FALSE(fs::exists(Path("empty.cal")));
}

// The comparison ignores case and needs the dot: "cal" alone is a name and becomes "cal.cal". An
// extension that is already there keeps its spelling.
TEST(CalibrationFileExtension, AppendedOnlyWhenMissing) {
    const std::pair<const char*, const char*> cases[] = {
        {"/tmp/a", "/tmp/a.cal"},           {"/tmp/a.cal", "/tmp/a.cal"},
        {"/tmp/a.CAL", "/tmp/a.CAL"},       {"/tmp/a.Cal", "/tmp/a.Cal"},
        {"/tmp/a.calx", "/tmp/a.calx.cal"}, {"cal", "cal.cal"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(WithCalibrationExtension(in), out) << in;
}

}  // namespace
}  // namespace quorvel
