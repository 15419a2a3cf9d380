// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a calibration file: decoding must never read outside them, and what it accepts
// must survive a calculation, a determination and being written back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "calibration/calibration.h"
#include "calibration/calibration_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quorvel;
    const auto content = DecodeCalibrationFile(std::span<const uint8_t>(data, size));
    if (!content) return 0;
    Calibration cal;
    ApplyCalibrationFile(cal, *content);
    const std::vector<uint8_t> again = EncodeCalibrationFile(cal);
    const size_t expected =
        kCalibrationFileHeaderSize + kCalibrationRecordSize * content->points.size();
    if (again.size() != expected || size < expected) std::abort();
    // The records and the unit come back byte for byte (the reserved bytes and the third
    // marker are rewritten).
    for (size_t i = 16; i < expected; ++i)
        if (again[i] != data[i]) std::abort();
    for (int method = 0; method < 3; ++method) {
        cal.method = method;
        cal.throughZeroChoice = method == 1 ? kThroughZeroYes : kThroughZeroNo;
        ComputeCalibration(cal);
        const double h = content->points.front().second;
        DetermineSample(cal, h);
        DetermineStandardAddition(cal, std::span<const double>(&h, 1));
        LimitFromBlank(cal, 1.0);
        ResultsStatisticsFields(cal, std::span<const double>(&h, 1), method == 1);
        FormatCalibrationResults(cal);
    }
    return 0;
}
