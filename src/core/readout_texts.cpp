// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/readout_texts.h"

#include "core/curve.h"
#include "core/curve_params.h"
#include "core/formatting.h"

namespace quorvel {

// Composes the readout lines under the graph, for a running measurement from the curve's own
// parameters and for the cursor from values passed in. Both take the current through FormatCurrent
// with a unit code, which the progress readout derives from range and electrode.
ReadoutTexts ComposeProgressReadout(const Curve& curve, int curveIndex, int pointIndex,
                                    int axisMode) {
    ReadoutTexts t;
    const int unitCode =
        UnitCodeFor(curve.GetParam(slot::CurrentRange), curve.GetParam(slot::Electrode));
    t.current = "  I = " + FormatCurrent(curve.GetCurrent(pointIndex), unitCode);
    if (axisMode == x_axis::Potential)
        t.position = "  E = " + FormatPotential(curve.GetPotential(pointIndex));
    else
        t.position = "  t = " + FormatTwoDigits(static_cast<int32_t>(curve.GetTime(pointIndex)));
    // In multicyclic sweeps this slot counts cycles, so they get the plain point and curve
    // numbers.
    const int averaging = curve.GetParam(slot::Averaging);
    if (curve.GetParam(slot::SweepMode) != sweep::Multicyclic && averaging > 1) {
        // The samples of a point so far, in whole repetitions of its pulse or sweep step.
        const int divisor = curve.GetParam(slot::Technique) == technique::LinearSweep
                                ? MsPerPointForScanRate(curve.GetParam(slot::StepOrRate))
                                : curve.GetParam(slot::PulseTime);
        // Stays 0 when the curve has no accumulator for this point, which shows as no repetitions
        // yet.
        int samples = 0;
        if (curve.AccumAllocated() && pointIndex < curve.AccumSize())
            samples = curve.AccumCount(pointIndex);
        // Integer division counts only complete repetitions: 130 samples at 40 per repetition give
        // 3. A divisor of 0 would crash, hence the guard.
        const int k = divisor > 0 ? samples / divisor : 0;
        t.number = " Nr = " + std::to_string(pointIndex) + "\r\n " + "Uśrednianie : " + " = " +
                   std::to_string(k) + "/" + std::to_string(averaging);
    } else {
        t.number = " PNr = " + std::to_string(pointIndex) + " KNr = " + std::to_string(curveIndex);
    }
    return t;
}

ReadoutTexts ComposeCursorReadout(double x, double y, int pointIndex, int axisMode, int unitCode) {
    ReadoutTexts t;
    // Any other axis mode leaves the position empty.
    if (axisMode == x_axis::Potential)
        t.position = "  E = " + FormatPotential(x);
    else if (axisMode == x_axis::Time)
        t.position = " t = " + FormatMilliseconds(x);
    t.current = "  I = " + FormatCurrent(y, unitCode);
    t.number = "  Nr = " + std::to_string(pointIndex);
    return t;
}

std::string CurveCountText(int count) {
    return " Krzywych: " + std::to_string(count);
}

}  // namespace quorvel
