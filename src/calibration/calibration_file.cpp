// SPDX-License-Identifier: GPL-3.0-or-later
#include "calibration/calibration_file.h"

#include <fstream>

#include "core/ascii_text.h"
#include "core/byte_io.h"
#include "files/file_io.h"

namespace quorvel {

// Converts a calibration to and from the bytes of a .cal file, with disk access kept apart in the
// last two functions. Writing encodes the used rows and hands the bytes to a replacing write.
// Reading runs the other way: bytes are decoded and checked as a whole first, and only a complete
// result is applied, so a rejected file cannot leave half its values behind.
std::string WithCalibrationExtension(const std::string& path) {
    return WithExtension(path, kCalibrationFileExtension);
}

std::vector<uint8_t> EncodeCalibrationFile(const Calibration& cal) {
    std::vector<uint8_t> out;
    // The count goes into the header ahead of the records, so it has to equal the number of rows
    // the loop below writes; the decoder derives the expected file length from it.
    const int m = UsedRowCount(cal);
    out.reserve(kCalibrationFileHeaderSize + kCalibrationRecordSize * static_cast<size_t>(m));
    bytes::Put<int32_t>(out, cal.markerFrom);
    bytes::Put<int32_t>(out, cal.markerTo);
    // This repeat and the zero after it fill bytes 8 to 15, which the decoder skips. Dropping
    // either would move the unit away from offset 16 and the count from offset 18.
    bytes::Put<int32_t>(out, cal.markerTo);
    bytes::Put<int32_t>(out, 0);
    bytes::Put<int16_t>(out, cal.unit);
    bytes::Put<uint16_t>(out, static_cast<uint16_t>(m));
    for (const CalibrationRow& row : cal.rows) {
        if (row.used == 0) continue;
        bytes::Put<double>(out, row.concentration);
        bytes::Put<double>(out, row.height);
    }
    return out;
}

std::optional<CalibrationFileContent> DecodeCalibrationFile(std::span<const uint8_t> file) {
    if (file.size() < kCalibrationFileHeaderSize) return std::nullopt;
    CalibrationFileContent c;
    c.markerFrom = bytes::Load<int32_t>(file.data());
    c.markerTo = bytes::Load<int32_t>(file.data() + 4);
    c.unit = bytes::Load<int16_t>(file.data() + 16);
    const uint16_t m = bytes::Load<uint16_t>(file.data() + 18);
    // The unit picks a name from a table of six, so it must be one of them.
    if (c.unit < 0 || c.unit >= kConcentrationUnits) return std::nullopt;
    if (m == 0 || m > kCalibrationRows) return std::nullopt;
    // Three records need 20 + 16 * 3 = 68 bytes. The loads below do no length check here, so this
    // test must come before them.
    if (file.size() < kCalibrationFileHeaderSize + kCalibrationRecordSize * m) return std::nullopt;
    for (size_t k = 0; k < m; ++k) {
        const uint8_t* record =
            file.data() + kCalibrationFileHeaderSize + kCalibrationRecordSize * k;
        c.points.emplace_back(bytes::Load<double>(record), bytes::Load<double>(record + 8));
    }
    return c;
}

void ApplyCalibrationFile(Calibration& cal, const CalibrationFileContent& content) {
    cal.markerFrom = content.markerFrom;
    cal.markerTo = content.markerTo;
    cal.unit = content.unit;
    // Only the flags are cleared: the numbers in rows beyond the last point, and the
    // standardVolume of every row, keep their previous values.
    for (CalibrationRow& row : cal.rows) row.used = 0;
    const size_t m = content.points.size() < static_cast<size_t>(kCalibrationRows)
                         ? content.points.size()
                         : static_cast<size_t>(kCalibrationRows);
    for (size_t k = 0; k < m; ++k) {
        cal.rows[k].concentration = content.points[k].first;
        cal.rows[k].height = content.points[k].second;
        cal.rows[k].used = 1;
    }
    cal.fittedPointCount = static_cast<int16_t>(m);
    cal.results.computed = false;
}

CalibrationStatus WriteCalibrationFile(const Calibration& cal, const std::string& path) {
    if (UsedRowCount(cal) == 0) return CalibrationStatus::TooFewPoints;
    // Written beside the old file and renamed over it, so that a crash keeps one whole version.
    return WriteFileSafely(path, EncodeCalibrationFile(cal)) ? CalibrationStatus::Ok
                                                             : CalibrationStatus::WriteFailed;
}

CalibrationStatus ReadCalibrationFile(Calibration& cal, const std::string& path) {
    for (CalibrationRow& row : cal.rows) row.used = 0;
    cal.results.computed = false;
    std::ifstream file(path, std::ios::binary);
    if (!file) return CalibrationStatus::OpenFailed;
    // Nothing past the largest possible file is needed.
    std::vector<uint8_t> bytes(kCalibrationFileHeaderSize +
                               kCalibrationRecordSize * static_cast<size_t>(kCalibrationRows));
    // A file shorter than the 260-byte buffer (20 + 16 * 15) ends the read with eof and fail set,
    // which is normal here. Only bad means a read error, and gcount gives the bytes that arrived.
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (file.bad()) return CalibrationStatus::OpenFailed;
    bytes.resize(static_cast<size_t>(file.gcount()));
    const std::optional<CalibrationFileContent> content = DecodeCalibrationFile(bytes);
    if (!content) return CalibrationStatus::OpenFailed;
    ApplyCalibrationFile(cal, *content);
    return CalibrationStatus::Ok;
}

}  // namespace quorvel
