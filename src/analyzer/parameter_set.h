// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The document's two measurement parameter sets and the other measurement settings it keeps,
// with their defaults, and the values derived from a set when a measurement starts.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/curve_params.h"

namespace quorvel {

// Which set the next Start uses.
namespace family {
inline constexpr int Pulse = 0;
inline constexpr int Linear = 1;
}  // namespace family

// Codes of slot::Sampling and slot::MeasurementMode (slot::SweepMode: sweep:: in core).
namespace sampling {
inline constexpr int Single = 0;
inline constexpr int Double = 1;
}  // namespace sampling
namespace mode {
inline constexpr int Polarographic = 0;
inline constexpr int Voltammetric = 1;
}  // namespace mode

inline constexpr int kChannelCount = 8;
// Point and curve indices travel as unsigned 16-bit numbers, so no measurement can address more
// points than this.
inline constexpr int kMaxPointCount = 65536;

CurveParams DefaultPulseSet();
CurveParams DefaultLinearSet();

// Everything the document keeps about the next measurement.
struct MeasurementSettings {
    MeasurementSettings();
    // A new document: both sets back to their defaults (slots 62 and 63 of the linear set keep
    // their content) and the other items to theirs.
    void ResetForNewDocument();

    CurveParams pulse{};
    CurveParams linear{};
    int activeFamily = family::Pulse;
    int dropsBeforeMeasurement = 0;  // 0..20, shared by both families
    bool purge = false;
    bool stirring = false;
    int startPotentialFlag = 0;  // copy of the linear StartPotentialOption, taken at Start
    std::array<std::string, kChannelCount> channelNames;
    bool programInFile = false;
    std::string programFilePath;
    int advancedActive = 0;
    // CGMDE drop test: valve opening ms, pause ms, potential mV, potential on/off.
    std::array<int, 4> dropTest{10, 200, 0, 0};
};

// Derivation of the pulse set at Start, in place: with Ep = Ek the step becomes 0 and the point
// count stays; otherwise the step takes the sign of the sweep, PointCount := floor((Ek-Ep)/Es)
// and Ek := Ep + PointCount * Es. False (nothing changed) for a set no measurement can run with:
// a technique other than 0-3, Ep != Ek with a step of 0, fewer than 1 or more than
// kMaxPointCount points.
bool DerivePulseSet(CurveParams& set);

// Raw-data mode sends tp + tw as the pulse time and 0 as the waiting time; the typed values
// come back with RestoreTypedTimes once the parameters went out or the start failed.
struct TypedTimes {
    int32_t pulseTime = 0;
    int32_t waitTime = 0;
    bool changed = false;
};
TypedTimes ApplyRawTiming(CurveParams& set);
void RestoreTypedTimes(CurveParams& set, const TypedTimes& typed);

// Derivation of the linear set at Start, in place: PointCount := trunc(|(Ek-Ep)/step|), slots
// 50-52 from the pulse set, Technique := 4, Averaging 0 of a multicyclic sweep becomes 1.
// startPotentialFlag receives StartPotentialOption != 0. False for Ep = Ek, a scan-rate index
// outside the table or a point count outside 1..kMaxPointCount.
bool DeriveLinearSet(CurveParams& linear, const CurveParams& pulse, int& startPotentialFlag);

// Number of curves a measurement creates: pulse 1 or the channels of ChannelMask (multi-
// electrode), doubled for a cyclic sweep; linear 1 single, 2 cyclic, 2 x Averaging multicyclic.
int MeasurementCurveCount(const CurveParams& set, int family);

// Channels of the multi-electrode mask in channel order (0 = "Kanał 1" = bit 7).
std::array<bool, kChannelCount> MaskChannels(int32_t channelMask);
int32_t ChannelMaskFrom(const std::array<bool, kChannelCount>& channels);
// Indices (0-7) of the channels of the mask, in channel order: the curves of a multi-electrode
// sweep follow this order.
std::vector<int> ActiveChannels(int32_t channelMask);

}  // namespace quorvel
