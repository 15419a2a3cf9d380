// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/interpretation_settings.h"

namespace quorvel {

namespace {
// Checks settings values against per-field ranges, code counts and the rules between fields, and
// answers only true or false. The smoothing and background settings and the spike settings have
// separate checks, and neither calls the other.
bool IsOdd(int value) {
    return value % 2 != 0;
}
bool InCodes(int value, int count) {
    return value >= 0 && value < count;
}
}  // namespace

bool ValidateInterpretationSettings(const InterpretationSettings& s) {
    if (!InRange(kSgWindowRange, s.sgWindow) || !InRange(kSgDegreeRange, s.sgDegree) ||
        !InRange(kMedianApertureRange, s.medianAperture) ||
        !InRange(kAdaptiveWindowRange, s.adaptiveWindow) ||
        !InRange(kAdaptiveMaxDegreeRange, s.adaptiveMaxDegree))
        return false;
    if (!InCodes(s.backgroundType, 4) || !InCodes(s.smoothingMethod, 4) ||
        !InCodes(s.fftCutoffMode, 2) || !InCodes(s.medianKind, 5) ||
        !InCodes(s.adaptiveConfidence, 2))
        return false;
    // Both degree rules allow at most window - 1: window 3 with degree 3 passes the ranges above
    // but is refused here, since 3 <= 2 fails.
    return s.adaptiveWindow > s.adaptiveMaxDegree && IsOdd(s.sgWindow) && IsOdd(s.adaptiveWindow) &&
           IsOdd(s.medianAperture) && s.sgDegree <= s.sgWindow - 1;
}

bool ValidateSpikeSettings(const InterpretationSettings& s) {
    return InRange(kSpikeWindowRange, s.spikeWindow) && InCodes(s.spikeTest, 4) &&
           InCodes(s.spikeConfidence, 2) && InCodes(s.spikeModelDegree, 3);
}

}  // namespace quorvel
