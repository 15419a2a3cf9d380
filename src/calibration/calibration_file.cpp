// SPDX-License-Identifier: GPL-3.0-or-later
#include "calibration/calibration_file.h"

#include <bit>
#include <cstring>
#include <fstream>

namespace quorvel {

namespace {

template <typename T>
void Put(std::vector<uint8_t>& out, T value) {
    using U = std::conditional_t<sizeof(T) == 8, uint64_t,
                                 std::conditional_t<sizeof(T) == 4, uint32_t, uint16_t>>;
    const U bits = std::bit_cast<U>(value);
    for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

template <typename T>
T Get(std::span<const uint8_t> bytes, size_t offset) {
    using U = std::conditional_t<sizeof(T) == 8, uint64_t,
                                 std::conditional_t<sizeof(T) == 4, uint32_t, uint16_t>>;
    U bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<U>(U{bytes[offset + i]} << (8 * i));
    return std::bit_cast<T>(bits);
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string WithCalibrationExtension(const std::string& path) {
    const std::string ext = kCalibrationFileExtension;
    if (path.size() >= ext.size()) {
        bool same = true;
        for (size_t i = 0; i < ext.size(); ++i)
            same = same && Lower(path[path.size() - ext.size() + i]) == ext[i];
        if (same) return path;
    }
    return path + ext;
}

std::vector<uint8_t> EncodeCalibrationFile(const Calibration& cal) {
    std::vector<uint8_t> out;
    const int m = UsedRowCount(cal);
    out.reserve(kCalibrationFileHeaderSize + kCalibrationRecordSize * static_cast<size_t>(m));
    Put<int32_t>(out, cal.markerFrom);
    Put<int32_t>(out, cal.markerTo);
    Put<int32_t>(out, cal.markerTo);
    Put<int32_t>(out, 0);
    Put<int16_t>(out, cal.unit);
    Put<uint16_t>(out, static_cast<uint16_t>(m));
    for (const CalibrationRow& row : cal.rows) {
        if (row.used == 0) continue;
        Put<double>(out, row.concentration);
        Put<double>(out, row.height);
    }
    return out;
}

std::optional<CalibrationFileContent> DecodeCalibrationFile(std::span<const uint8_t> bytes) {
    if (bytes.size() < kCalibrationFileHeaderSize) return std::nullopt;
    CalibrationFileContent c;
    c.markerFrom = Get<int32_t>(bytes, 0);
    c.markerTo = Get<int32_t>(bytes, 4);
    c.unit = Get<int16_t>(bytes, 16);
    const uint16_t m = Get<uint16_t>(bytes, 18);
    // The unit picks a name from a table of six, so it must be one of them.
    if (c.unit < 0 || c.unit >= kConcentrationUnits) return std::nullopt;
    if (m == 0 || m > kCalibrationRows) return std::nullopt;
    if (bytes.size() < kCalibrationFileHeaderSize + kCalibrationRecordSize * m) return std::nullopt;
    for (size_t k = 0; k < m; ++k) {
        const size_t at = kCalibrationFileHeaderSize + kCalibrationRecordSize * k;
        c.points.emplace_back(Get<double>(bytes, at), Get<double>(bytes, at + 8));
    }
    return c;
}

void ApplyCalibrationFile(Calibration& cal, const CalibrationFileContent& content) {
    cal.markerFrom = content.markerFrom;
    cal.markerTo = content.markerTo;
    cal.unit = content.unit;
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
    const std::vector<uint8_t> bytes = EncodeCalibrationFile(cal);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return CalibrationStatus::WriteFailed;
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    file.close();
    return file ? CalibrationStatus::Ok : CalibrationStatus::WriteFailed;
}

CalibrationStatus ReadCalibrationFile(Calibration& cal, const std::string& path) {
    for (CalibrationRow& row : cal.rows) row.used = 0;
    cal.results.computed = false;
    std::ifstream file(path, std::ios::binary);
    if (!file) return CalibrationStatus::OpenFailed;
    // Nothing past the largest possible file is needed.
    std::vector<uint8_t> bytes(kCalibrationFileHeaderSize +
                               kCalibrationRecordSize * static_cast<size_t>(kCalibrationRows));
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (file.bad()) return CalibrationStatus::OpenFailed;
    bytes.resize(static_cast<size_t>(file.gcount()));
    const std::optional<CalibrationFileContent> content = DecodeCalibrationFile(bytes);
    if (!content) return CalibrationStatus::OpenFailed;
    ApplyCalibrationFile(cal, *content);
    return CalibrationStatus::Ok;
}

}  // namespace quorvel
