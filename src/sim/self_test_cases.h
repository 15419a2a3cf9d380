// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The fixed measurements of the self-test and how each one's curves are compared with theory.

#include <string>
#include <vector>

#include "core/curve.h"
#include "core/curve_params.h"
#include "sim/cell_config.h"

namespace quorvel::sim {

// One compared quantity.
struct SelfTestRow {
    std::string name;  // what was measured and against which theory
    std::string unit;  // "µA" or "mV"
    double theory = 0.0;
    double measured = 0.0;
    double deviation = 0.0;  // %, or mV for a potential
    double limit = 0.0;      // the largest deviation accepted, same unit as deviation
    bool relative = true;    // deviation in % of the theory (false: in mV)
    bool passed = false;
    std::string error;  // why the measurement gave no value (empty when it did)
};

struct SelfTestCase {
    CellConfig cell;
    CurveParams set;
    int family = 0;  // family::Pulse or family::Linear
    // Appends the compared quantities of the measured curves.
    void (*evaluate)(const std::vector<Curve>& curves, std::vector<SelfTestRow>& rows) = nullptr;
    std::string title;  // names the measurement in a row that reports a failed run
};

const std::vector<SelfTestCase>& SelfTestCases();

}  // namespace quorvel::sim
