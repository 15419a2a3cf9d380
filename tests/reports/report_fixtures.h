// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "core/curve.h"
#include "core/curve_params.h"
#include "reports/report.h"

namespace quorvel::test {

// An A4 page with 5 mm unprintable margins: W 2000, H 2870, L 47.
inline ReportPage TestPage() {
    return ReportPage::FromMillimetres(200.0, 287.0);
}

inline constexpr ReportClock kTestClock{5, 3, 2026, 7, 8, 9};

// A differential-pulse curve on a stationary electrode with n points of current k / 1000 µA
// (k nA) at point k.
inline std::unique_ptr<Curve> PulseCurve(int n = 141) {
    auto curve = std::make_unique<Curve>(n > 0 ? n : 1);
    CurveParams p{};
    p[slot::Technique] = technique::DifferentialPulse;
    p[slot::Cell] = 1;
    p[slot::Averaging] = 1;
    p[slot::CurrentRange] = 4;
    p[slot::MeasurementMode] = 1;
    p[slot::Electrode] = electrode::Stationary;
    p[slot::StartPotential] = -900;
    p[slot::EndPotential] = -195;
    p[slot::StepOrRate] = 5;
    p[slot::PulseAmplitude] = 50;
    p[slot::PulseTime] = 20;
    p[slot::WaitTime] = 20;
    p[slot::DelayTime] = 0;
    p[slot::PointCount] = n;
    p[slot::Day] = 5;
    p[slot::Month] = 3;
    p[slot::Year] = 2026;
    p[slot::Hour] = 7;
    p[slot::Minute] = 8;
    p[slot::Second] = 9;
    curve->SetParams(p);
    curve->SetName("próbka");
    curve->SetComment("bufor octanowy");
    curve->SetFileName("/dane/Pomiary.volt");
    for (int k = 0; k < n; ++k) curve->AddPoint(10.0 * k, -900.0 + 5.0 * k, k / 1000.0);
    return curve;
}

}  // namespace quorvel::test
