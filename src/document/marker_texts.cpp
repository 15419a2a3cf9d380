// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/marker_texts.h"

#include "core/curve_params.h"
#include "core/formatting.h"

namespace quorvel {

namespace {

// The X of a position in the axis mode's unit; nullopt for sample numbers.
std::optional<std::string> AxisValue(int axisMode, double x) {
    // Decides for all three texts whether the axis mode has a readable X: MarkerText turns nullopt
    // into an empty text, the other two pass it on.
    switch (axisMode) {
        case x_axis::Potential:
            return FormatPotential(x);
        case x_axis::Time:
            return FormatMilliseconds(x);
        default:
            return std::nullopt;
    }
}

}  // namespace

std::string MarkerText(int axisMode, std::span<const MarkerPoint> markers) {
    std::string text;
    for (size_t k = 0; k < markers.size(); ++k) {
        // Skipping keeps the numbering: if only the second marker is shown, the text starts with
        // "Kursor 2: ".
        if (!markers[k].shown) continue;
        const std::optional<std::string> x = AxisValue(axisMode, markers[k].x);
        if (!x) return "";
        text += "Kursor " + std::to_string(k + 1) + ": " + *x + "     ";
    }
    return text;
}

std::optional<std::string> MousePositionText(int axisMode, double x, double y, int unitCode) {
    const std::optional<std::string> value = AxisValue(axisMode, x);
    if (!value) return std::nullopt;
    // AxisValue has let only potential and time through, so whatever is not potential here is
    // time.
    const char* name = axisMode == x_axis::Potential ? "E" : "t";
    return std::string("Położenie myszy: ") + name + " = " + *value +
           "    I = " + FormatCurrent(y, unitCode);
}

std::optional<std::string> RelativeHeightText(int axisMode, double x, double height, int unitCode) {
    const std::optional<std::string> value = AxisValue(axisMode, x);
    if (!value) return std::nullopt;
    // The height is formatted without a check, so one that is not a number reaches FormatCurrent
    // as it is.
    return "Względne położenie punktu: " + *value + "  " + FormatCurrent(height, unitCode) + " ";
}

}  // namespace quorvel
