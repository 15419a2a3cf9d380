// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The texts the marker modes and the main form show in the status line and the readout
// fields, composed here so that the widgets only display them.

#include <optional>
#include <span>
#include <string>

namespace quorvel {

// One marker of the marker modes: a point index of the active curve and its X on the graph.
struct MarkerPoint {
    bool shown = false;
    int point = -1;
    double x = 0.0;
};

// "Kursor 1: -120.0 mV     Kursor 2: ..." for the shown markers, numbered by their position;
// empty in the sample-number mode, where an X means nothing to the operator.
std::string MarkerText(int axisMode, std::span<const MarkerPoint> markers);

// "Położenie myszy: E = -120.0 mV    I = 1.234 µA" (potential) or "... t = 35 ms ..." (time);
// nullopt in the sample-number mode, where the status line keeps its text.
std::optional<std::string> MousePositionText(int axisMode, double x, double y, int unitCode);

// "Względne położenie punktu: -120.0 mV  0.500 µA " with the height above the base line;
// nullopt in the sample-number mode.
std::optional<std::string> RelativeHeightText(int axisMode, double x, double height, int unitCode);

}  // namespace quorvel
