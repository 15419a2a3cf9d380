// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The reports area of the document: the report settings (memory only) and what a report of
// the active curve prints.

#include <optional>

#include "reports/report.h"

namespace quorvel {

class CQuorvelDoc;

class DocReports {
  public:
    explicit DocReports(CQuorvelDoc& doc) : doc_(doc) {}

    const ReportSettings& Settings() const { return settings_; }
    // "&OK" and "&Drukuj" of "Raporty - ustawienia"; a kind outside 0-2 keeps the stored one.
    void SetSettings(const ReportSettings& settings);
    // Every report and the settings dialog need exactly one active curve; otherwise shows
    // "Brak krzywej aktywnej" with the caption "BŁĄD" and gives false.
    bool RequireSingleCurve();
    // What a report of kind prints for the active curve, stamped with clock; nullopt (after the
    // message) without a single active curve. For the standard report without calibration
    // points it also shows "Brak krzywych do obliczeń"; the report then prints without a result.
    std::optional<ReportData> Prepare(int kind, const ReportClock& clock);

  private:
    CQuorvelDoc& doc_;
    ReportSettings settings_;
};

}  // namespace quorvel
