// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/curve_params.h"

namespace quorvel {

int MsPerPointForScanRate(int scanRateIndex) {
    static constexpr int kMs[] = {120, 120, 60, 20, 20, 20, 5, 5, 5, 1, 1, 1, 1};
    if (scanRateIndex < 0 || scanRateIndex >= static_cast<int>(std::size(kMs))) return 0;
    return kMs[scanRateIndex];
}

const char* RangeName(int unitCode) {
    static constexpr const char* kNames[] = {"100 mA", "10 mA", "1 mA",   "100 µA", "10 µA", "1 µA",
                                             "100 nA", "5 µA",  "500 nA", "50 nA",  "5 nA"};
    if (unitCode < 0 || unitCode >= static_cast<int>(std::size(kNames))) return "";
    return kNames[unitCode];
}

const char* ScanRateName(int scanRateIndex) {
    static constexpr const char* kNames[] = {
        "1.05 mV/s", "2.08 mV/s", "4.2 mV/s", "6.25 mV/s", "12.5 mV/s", "25 mV/s", "50 mV/s",
        "100 mV/s",  "200 mV/s",  "250 mV/s", "500 mV/s",  "1 V/s",     "2 V/s"};
    if (scanRateIndex < 0 || scanRateIndex >= static_cast<int>(std::size(kNames))) return "";
    return kNames[scanRateIndex];
}

}  // namespace quorvel
