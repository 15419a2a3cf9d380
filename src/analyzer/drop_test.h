// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Results of the CGMDE drop test: the pulse numbers the analyzer reported at the end of each
// test, their mean and sample standard deviation, and the texts the dialog shows for them.

#include <deque>
#include <string>

namespace quorvel {

inline constexpr int kDropTestMaxResults = 500;

class DropTestResults {
  public:
    // Records the pulse number of a finished test. Beyond kDropTestMaxResults the oldest result
    // makes room, so the statistics follow the latest tests.
    void Record(int pulses);
    // "Inicjalizacja": every result and the shown pulse number back to 0.
    void Clear();
    // A new test starts: the shown pulse number is 0 until the test ends.
    void StartTest() { shownPulses_ = 0; }

    int Count() const { return static_cast<int>(results_.size()); }
    double Mean() const { return mean_; }
    // sqrt(sum((mean - x)^2) / (count - 1)); 0 with fewer than two results.
    double Deviation() const { return deviation_; }
    // The pulse number shown: from the second result on the latest one, otherwise 0.
    int ShownPulses() const { return shownPulses_; }

    // The dialog's texts: "%d ", "%5.2lf ", "%5.2lf ", "%d ".
    std::string CountText() const;
    std::string MeanText() const;
    std::string DeviationText() const;
    std::string PulsesText() const;

  private:
    std::deque<int> results_;
    double mean_ = 0.0;
    double deviation_ = 0.0;
    int shownPulses_ = 0;
};

}  // namespace quorvel
