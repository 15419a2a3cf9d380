// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "core/curve.h"
#include "core/curve_params.h"

namespace quorvel::test {

// The i-th curve the crash-safety child appends: its name and values tell which one it is.
inline std::unique_ptr<Curve> CrashCurve(int i) {
    const int points = 2000 + (i % 7) * 100;
    auto curve = std::make_unique<Curve>(points);
    curve->SetName("c" + std::to_string(i));
    curve->SetParam(slot::PointCount, points);
    for (int k = 0; k < points; ++k) curve->AddPoint(k, i, i * 1000.0 + k);
    return curve;
}

}  // namespace quorvel::test
