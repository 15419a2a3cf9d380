// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyzer/drop_test.h"

#include <cmath>
#include <cstdio>

namespace quorvel {

namespace {
// Keeps a bounded list of pulse numbers and works out mean and deviation afresh from the whole
// list on each Record, so dropping the oldest result leaves no trace in them.
std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}
}  // namespace

void DropTestResults::Record(int pulses) {
    if (Count() >= kDropTestMaxResults) results_.pop_front();
    results_.push_back(pulses);
    double sum = 0.0;
    for (const int x : results_) sum += x;
    mean_ = sum / Count();
    deviation_ = 0.0;
    // A single result would make the divisor 0. For 10 and 14 the mean is 12, the squares sum to 8
    // and the deviation is sqrt(8 / 1), about 2.83.
    if (Count() > 1) {
        double squares = 0.0;
        for (const int x : results_) squares += (mean_ - x) * (mean_ - x);
        deviation_ = std::sqrt(squares / (Count() - 1));
        shownPulses_ = pulses;
    }
}

void DropTestResults::Clear() {
    results_.clear();
    mean_ = 0.0;
    deviation_ = 0.0;
    shownPulses_ = 0;
}

std::string DropTestResults::CountText() const {
    return std::to_string(Count()) + " ";
}
std::string DropTestResults::MeanText() const {
    return Format("%5.2f ", mean_);
}
std::string DropTestResults::DeviationText() const {
    return Format("%5.2f ", deviation_);
}
std::string DropTestResults::PulsesText() const {
    return std::to_string(shownPulses_) + " ";
}

}  // namespace quorvel
