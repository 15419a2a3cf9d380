// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "processing/processing_messages.h"

namespace quorvel {

// Smoothing method codes of InterpretationSettings::smoothingMethod.
namespace smoothing_method {
inline constexpr int SavitzkyGolay = 0;
inline constexpr int Fft = 1;
inline constexpr int Median = 2;
inline constexpr int Adaptive = 3;
}  // namespace smoothing_method

// Spike test codes of InterpretationSettings::spikeTest.
namespace spike_test {
inline constexpr int Dixon = 0;
inline constexpr int Median = 1;  // labelled "Test Grubbsa"
inline constexpr int Skewness = 2;
inline constexpr int Kurtosis = 3;
}  // namespace spike_test

// Background model codes: 0 "bx+a", 1 "cx^2+bx+a", 2 "dx^3+cx^2+bx+a", 3 "a*exp(bx)".
namespace background_type {
inline constexpr int Linear = 0;
inline constexpr int Quadratic = 1;
inline constexpr int Cubic = 2;
inline constexpr int Exponential = 3;
}  // namespace background_type

// The document's interpretation settings; the member initialisers are the defaults of a new
// document.
struct InterpretationSettings {
    int backgroundType = background_type::Quadratic;
    int smoothingMethod = smoothing_method::SavitzkyGolay;
    int sgWindow = 7;
    int sgDegree = 3;
    int fftCutoffMode = 0;  // 0 automatic, 1 manual; both use the same fixed band
    int medianKind = 0;
    int medianAperture = 7;
    int adaptiveWindow = 15;
    int adaptiveMaxDegree = 7;
    int adaptiveConfidence = 0;  // 0 "95%", 1 "99%"

    int spikeTest = spike_test::Dixon;
    int spikeConfidence = 0;   // 0 "95%", 1 "99%"
    int spikeModelDegree = 1;  // 0..2: polynomial of degree spikeModelDegree + 1
    int spikeWindow = 15;
};

// Range of one edit field of the settings dialogs, checked before the cross-field rules; the
// dialog's standard range message names these bounds.
struct FieldRange {
    const char* field;
    int minimum;
    int maximum;
};
inline constexpr FieldRange kSgWindowRange{"sgWindow", 3, 31};
inline constexpr FieldRange kSgDegreeRange{"sgDegree", 0, 13};
inline constexpr FieldRange kMedianApertureRange{"medianAperture", 3, 21};
inline constexpr FieldRange kAdaptiveWindowRange{"adaptiveWindow", 3, 31};
inline constexpr FieldRange kAdaptiveMaxDegreeRange{"adaptiveMaxDegree", 0, 13};
inline constexpr FieldRange kSpikeWindowRange{"spikeWindow", 5, 25};

inline bool InRange(const FieldRange& range, int value) {
    return value >= range.minimum && value <= range.maximum;
}

// The cross-field check of the "USTAWIENIA" dialog: odd windows and aperture, an adaptive
// window above its maximum degree, a maximum degree within 0..13, and a Savitzky-Golay degree
// the window can determine (at most window - 1). The per-field ranges are checked as well, so
// a value the dialog could not have passed is refused too.
bool ValidateInterpretationSettings(const InterpretationSettings& settings);

// The check of the "Usuwanie zaburzeń impulsowych" dialog: a window of 5..25 and radio codes
// within their groups.
bool ValidateSpikeSettings(const InterpretationSettings& settings);

}  // namespace quorvel
