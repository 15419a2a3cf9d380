// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <system_error>

#include "document/cquorvel_doc.h"
#include "document/messages.h"

namespace quorvel {

// An out-of-range report kind does not reject the whole set: the other settings are taken over and
// the kind in force before the call stays. It is read first because the assignment overwrites it.
void DocReports::SetSettings(const ReportSettings& settings) {
    const int kind = settings_.reportKind;
    settings_ = settings;
    if (settings.reportKind < report_kind::CurveAndParameters ||
        settings.reportKind > report_kind::Full)
        settings_.reportKind = kind;
}

bool DocReports::RequireSingleCurve() {
    if (doc_.Store().Current() != nullptr) return true;
    doc_.Op().ShowMessage(ReportResultMessage(ReportResultStatus::NoActiveCurve), kErrorCaption);
    return false;
}

// Collects what a report needs at this moment; data.curve points at the store's current curve
// rather than a copy, so the result must not outlive it.
std::optional<ReportData> DocReports::Prepare(int kind, const ReportClock& clock) {
    if (!RequireSingleCurve()) return std::nullopt;
    CurveStore& store = doc_.Store();
    ReportData data;
    data.curve = store.Current();
    data.settings = settings_;
    data.calibration = doc_.Calibration().State();
    std::error_code error;
    // The error_code overload turns a file system failure into false instead of an exception.
    data.calibrationFileExists = !data.calibration.fileName.empty() &&
                                 std::filesystem::exists(data.calibration.fileName, error);
    for (int i = 0; i < store.Count(); ++i) data.curveNames.push_back(store.At(i)->GetName());
    data.heights.push_back(doc_.Calibration().MarkerHeight(*data.curve));
    data.xAxisMode = store.XAxisMode();
    data.clock = clock;
    if (kind == report_kind::Standard) {
        // The trial computation works on a copy, so the returned calibration stays as read. A
        // failed result only shows its message; the data is still returned.
        Calibration cal = data.calibration;
        const ReportResult result = ComputeReportResult(cal, data);
        if (result.status != ReportResultStatus::Ok)
            doc_.Op().ShowMessage(ReportResultMessage(result.status), kErrorCaption);
    }
    return data;
}

}  // namespace quorvel
