// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "calibration/calibration.h"

namespace quorvel {

// The ".cal" file: little-endian, no header. int32 markerFrom, int32 markerTo, int32 markerTo
// again, 4 reserved zero bytes, int16 unit, uint16 m (1-15), then m records of double
// concentration and double height (µA): the used rows in increasing row index.
inline constexpr const char* kCalibrationFileFilter = "Pliki Ostrova (*.cal)|*.cal|||";
inline constexpr const char* kCalibrationFileExtension = ".cal";
inline constexpr size_t kCalibrationFileHeaderSize = 20;
inline constexpr size_t kCalibrationRecordSize = 16;

struct CalibrationFileContent {
    int32_t markerFrom = 0;
    int32_t markerTo = 0;
    int16_t unit = 0;
    std::vector<std::pair<double, double>> points;  // (concentration, height)
};

// The path with ".cal" appended unless it already ends so (in any letter case).
std::string WithCalibrationExtension(const std::string& path);

std::vector<uint8_t> EncodeCalibrationFile(const Calibration& cal);

// nullopt for a damaged file: shorter than 20 bytes or than its count announces, a count of 0
// or above 15, or a unit outside 0-5. Bytes after the announced records are ignored.
std::optional<CalibrationFileContent> DecodeCalibrationFile(std::span<const uint8_t> bytes);

// Takes the markers, the unit and the points as rows 0..m-1 (used); the other rows become
// unused; the point count is m and the stored line no longer counts as computed.
void ApplyCalibrationFile(Calibration& cal, const CalibrationFileContent& content);

// Writes the used rows to path as given, through a safe replace (the old file stays whole until
// the new one is on the disk). TooFewPoints without a used row (nothing is written), WriteFailed
// when the file cannot be created or written completely.
CalibrationStatus WriteCalibrationFile(const Calibration& cal, const std::string& path);

// Clears every used flag, then reads path as given. OpenFailed when it cannot be opened or is
// damaged; the rows then stay unused and the markers and unit are kept.
CalibrationStatus ReadCalibrationFile(Calibration& cal, const std::string& path);

}  // namespace quorvel
