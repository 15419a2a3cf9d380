// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

namespace quorvel {

// What the X axis of the graph and of the exports shows.
namespace x_axis {
inline constexpr int Potential = 0;  // mV
inline constexpr int Time = 1;       // ms from the start of the curve
inline constexpr int Sample = 2;     // raw sample number
}  // namespace x_axis

// The 64 measurement parameter slots of a curve; the parameter sets and the wire use the same
// numbering.
inline constexpr int kSlotCount = 64;
using CurveParams = std::array<int32_t, kSlotCount>;

namespace slot {
inline constexpr int Technique = 0;
inline constexpr int Sampling = 1;
inline constexpr int Cell = 2;
inline constexpr int Averaging = 3;
inline constexpr int SweepMode = 4;
inline constexpr int CurrentRange = 5;
inline constexpr int MeasurementMode = 6;
inline constexpr int Electrode = 7;
inline constexpr int ChannelMask = 8;
inline constexpr int StartPotential = 9;
inline constexpr int EndPotential = 10;
inline constexpr int StepOrRate = 11;
inline constexpr int PulseAmplitude = 12;
inline constexpr int PulseTime = 13;
inline constexpr int WaitTime = 14;
inline constexpr int DelayTime = 15;
inline constexpr int PointCount = 16;
inline constexpr int StirTime = 18;
inline constexpr int PauseCount = 19;
inline constexpr int PauseMinutes = 20;    // pauses 1-7: slots 20-26
inline constexpr int PauseSeconds = 27;    // slots 27-33
inline constexpr int PausePotential = 34;  // slots 34-40
inline constexpr int kPauseSlots = 7;
inline constexpr int CgmdeImpulseCount = 41;
inline constexpr int CgmdeValveTime = 42;
inline constexpr int CgmdePauseTime = 43;
inline constexpr int CgmdeMode = 44;
inline constexpr int CgmdeCalibCount = 45;
inline constexpr int ProcessedFlag = 47;
inline constexpr int BackgroundSubtractedFlag = 48;
inline constexpr int StirrerSpeed = 50;
inline constexpr int HammerForce = 51;
inline constexpr int HammerPulseTime = 52;
inline constexpr int StartPotentialOption = 53;
inline constexpr int Day = 54;
inline constexpr int Month = 55;
inline constexpr int Year = 56;
inline constexpr int Hour = 57;
inline constexpr int Minute = 58;
inline constexpr int Second = 59;
inline constexpr int RawDataFlag = 60;
inline constexpr int ProgramFlag = 61;
inline constexpr int XRangeStart = 62;
inline constexpr int XRangeEnd = 63;
}  // namespace slot

// Technique codes of slot::Technique.
namespace technique {
inline constexpr int Staircase = 0;
inline constexpr int NormalPulse = 1;
inline constexpr int DifferentialPulse = 2;
inline constexpr int SquareWave = 3;
inline constexpr int LinearSweep = 4;
}  // namespace technique

// Codes of slot::SweepMode.
namespace sweep {
inline constexpr int Single = 0;
inline constexpr int Cyclic = 1;
inline constexpr int Multicyclic = 2;
}  // namespace sweep

// Electrode codes of slot::Electrode; codes from Microelectrode on use the microelectrode ranges.
namespace electrode {
inline constexpr int Dme = 0;
inline constexpr int Stationary = 1;
inline constexpr int Cgmde = 2;
inline constexpr int Microelectrode = 3;
inline constexpr int StationaryMicro = 4;
inline constexpr int CgmdeMicro = 5;
inline constexpr int MultiElectrode = 6;
}  // namespace electrode

// The linear sweep's scan rates by the index in StepOrRate: potential step (mV), time per
// point (ms) and display text. The last rate is known to files but not offered by the dialog
// and has no text.
struct ScanRate {
    double step;
    int msPerPoint;
    const char* name;
};
inline constexpr int kScanRateCount = 14;
inline constexpr int kDialogScanRateCount = 13;
inline constexpr std::array<ScanRate, kScanRateCount> kScanRates = {{
    {0.125, 120, "1.05 mV/s"},
    {0.25, 120, "2.08 mV/s"},
    {0.25, 60, "4.2 mV/s"},
    {0.125, 20, "6.25 mV/s"},
    {0.25, 20, "12.5 mV/s"},
    {0.5, 20, "25 mV/s"},
    {0.25, 5, "50 mV/s"},
    {0.5, 5, "100 mV/s"},
    {1.0, 5, "200 mV/s"},
    {0.25, 1, "250 mV/s"},
    {0.5, 1, "500 mV/s"},
    {1.0, 1, "1 V/s"},
    {2.0, 1, "2 V/s"},
    {5.0, 1, ""},
}};

// Step (mV) and time per point (ms) of any rate of the table; outside it: step 0, time 0.
double ScanRateStep(int scanRateIndex);
int ScanRatePointTime(int scanRateIndex);
// Milliseconds per point of a rate the dialog offers (index 0-12), as the readouts and the
// legacy files' time column take it; other indexes give 0.
int MsPerPointForScanRate(int scanRateIndex);

// The document's current-unit code 0-10 for a curve's range and electrode. The range comes from
// files and can be any number; one too large to shift gives -1, which names no unit either.
inline int UnitCodeFor(int currentRange, int electrodeCode) {
    if (electrodeCode < electrode::Microelectrode) return currentRange;
    return currentRange <= INT32_MAX - 7 ? currentRange + 7 : -1;
}

// Display names of the ranges by current-unit code 0-10 ("100 mA" ... "5 nA"); "" outside.
const char* RangeName(int unitCode);

// Display text of a scan-rate index ("1.05 mV/s" ... "2 V/s"); "" outside 0-12.
const char* ScanRateName(int scanRateIndex);

}  // namespace quorvel
