// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/curve_params.h"

namespace quorvel {

namespace {
bool InTable(int scanRateIndex) {
    return scanRateIndex >= 0 && scanRateIndex < kScanRateCount;
}
// One shorter than InTable: for index 13 ScanRatePointTime gives 1, while MsPerPointForScanRate
// gives 0.
bool Offered(int scanRateIndex) {
    return scanRateIndex >= 0 && scanRateIndex < kDialogScanRateCount;
}
}  // namespace

double ScanRateStep(int scanRateIndex) {
    return InTable(scanRateIndex) ? kScanRates[scanRateIndex].step : 0.0;
}

int ScanRatePointTime(int scanRateIndex) {
    return InTable(scanRateIndex) ? kScanRates[scanRateIndex].msPerPoint : 0;
}

int MsPerPointForScanRate(int scanRateIndex) {
    return Offered(scanRateIndex) ? kScanRates[scanRateIndex].msPerPoint : 0;
}

// Codes 7 to 10 are ranges 0 to 3 shifted by UnitCodeFor for microelectrodes: range 0 with
// electrode 3 gives code 7, "5 µA". Its -1 for a range too large to shift ends in the bounds
// check.
const char* RangeName(int unitCode) {
    static constexpr const char* kNames[] = {"100 mA", "10 mA", "1 mA",   "100 µA", "10 µA", "1 µA",
                                             "100 nA", "5 µA",  "500 nA", "50 nA",  "5 nA"};
    if (unitCode < 0 || unitCode >= static_cast<int>(std::size(kNames))) return "";
    return kNames[unitCode];
}

const char* ScanRateName(int scanRateIndex) {
    return Offered(scanRateIndex) ? kScanRates[scanRateIndex].name : "";
}

}  // namespace quorvel
