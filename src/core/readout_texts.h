// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace quorvel {

class Curve;

// The three readout fields under the graph: position, current and point number. A field with
// "\r\n" holds two lines.
struct ReadoutTexts {
    std::string position;
    std::string current;
    std::string number;
};

// While a measurement draws point pointIndex of its curve curveIndex: the point's potential
// (axis mode 0) or time, its current in the curve's range unit, and the point and curve numbers,
// or for an averaged point how many of its repetitions have arrived.
ReadoutTexts ComposeProgressReadout(const Curve& curve, int curveIndex, int pointIndex,
                                    int axisMode);

// The cursor on a stored curve: x in mV (axis mode 0) or ms (1; nothing for mode 2), y in µA
// shown by the store's current-unit code, and the point index under the cursor.
ReadoutTexts ComposeCursorReadout(double x, double y, int pointIndex, int axisMode, int unitCode);

// The curve count beside the curve list.
std::string CurveCountText(int count);

}  // namespace quorvel
