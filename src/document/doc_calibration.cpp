// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text_codec.h"
#include "document/cquorvel_doc.h"
#include "document/messages.h"
#include "processing/peak_search.h"

namespace quorvel {

namespace {
// Holds one calibration and turns curve heights, measured between two markers, into a fit, a
// determined concentration, a limit or statistics. The setters write into calibration_ and do not
// refit; ApplyCalibrationData replaces the table, fits it and records the point count that a
// determination later checks. A curve's height depends on the marker range and curve shape held in
// calibration_, so these must be set before heights are computed. Curves come from the document's
// store and messages go through its operator, with the checks made before a dialog showing their
// own refusal.
constexpr const char* kTooManyCurves = "Za dużo krzywych do kalibracji.\nMaksymalna liczba: 15";
constexpr const char* kDeterminationCaption = "Wynik oznaczenia";
constexpr const char* kLimitCaption = "Granica oznaczalności";
}  // namespace

CalibrationArea::CalibrationArea(CQuorvelDoc& doc) : DocArea(doc) {}

void CalibrationArea::SetRow(int row, const CalibrationRow& value) {
    // The checked access throws std::out_of_range for a bad row. A negative row becomes a huge
    // size_t in the cast, so it is caught as well.
    calibration_.rows.at(static_cast<size_t>(row)) = value;
}

// Zero means the row is not used; CalibrationDataRows treats a non-zero value as a row that has a
// concentration.
void CalibrationArea::SetRowUsed(int row, int16_t used) {
    calibration_.rows.at(static_cast<size_t>(row)).used = used;
}

void CalibrationArea::SetRowHeight(int row, double height) {
    calibration_.rows.at(static_cast<size_t>(row)).height = height;
}

void CalibrationArea::SetRowConcentration(int row, double concentration) {
    calibration_.rows.at(static_cast<size_t>(row)).concentration = concentration;
}

void CalibrationArea::SetRowStandardVolume(int row, double volume) {
    calibration_.rows.at(static_cast<size_t>(row)).standardVolume = volume;
}

void CalibrationArea::SetAdditionInputs(double solutionVolume, double standardConcentration,
                                        bool ignoreStandardVolume) {
    calibration_.solutionVolume = solutionVolume;
    calibration_.standardConcentration = standardConcentration;
    calibration_.ignoreStandardVolume = ignoreStandardVolume ? 1 : 0;
}

void CalibrationArea::SetUnit(int unit) {
    calibration_.unit = static_cast<int16_t>(unit);
}

// Ok passes silently, so callers can hand over a status without testing it first.
void CalibrationArea::ShowCalibrationStatus(CalibrationStatus status) {
    if (status != CalibrationStatus::Ok) op_.ShowMessage(CalibrationMessage(status));
}

// The range stays in calibration_ after the dialog that set it, so a later Determine measures
// between the same markers.
void CalibrationArea::SetMarkerRange(int from, int to) {
    calibration_.markerFrom = from;
    calibration_.markerTo = to;
}

double CalibrationArea::MarkerHeight(const Curve& curve) const {
    return quorvel::CurveHeight(curve, calibration_.markerFrom, calibration_.markerTo,
                                calibration_.curveShape);
}

// The heights follow store order, so heights[i] belongs to curve i.
std::vector<double> CalibrationArea::MarkerHeightsOfAll() const {
    std::vector<double> heights;
    heights.reserve(static_cast<size_t>(store_.Count()));
    for (int i = 0; i < store_.Count(); ++i) heights.push_back(MarkerHeight(*store_.At(i)));
    return heights;
}

void CalibrationArea::SetCalibrationSettings(const std::string& comment, int method,
                                             int curveShape) {
    // The cut is made by a UTF-8 function because the comment may hold Polish letters, which take
    // more than one byte; a plain byte cut could split one.
    calibration_.comment = Utf8Truncate(comment, kCalibrationCommentChars);
    // Method and shape are checked separately and a value out of range is ignored without a
    // message. With a shape of 4, for example, the old shape stays while a valid method in the
    // same call is still taken.
    if (method >= 0 && method <= calibration_method::StandardAddition) calibration_.method = method;
    if (curveShape >= 0 && curveShape <= 3) calibration_.curveShape = curveShape;
}

void CalibrationArea::NewCalibration() {
    ResetCalibration(calibration_);
}

// The first failed check shows its message and ends the test, so the operator sees one reason at a
// time. The upper limit exists because each curve takes one row of the table, by its index in the
// store.
bool CalibrationArea::CanEnterCalibrationData() {
    if (store_.Current() == nullptr) {
        op_.ShowMessage(kNoActiveCurve);
        return false;
    }
    if (store_.Count() < 1) {
        op_.ShowMessage(kNoCurves);
        return false;
    }
    if (store_.Count() > kCalibrationRows) {
        op_.ShowMessage(kTooManyCurves);
        return false;
    }
    return true;
}

// Builds the dialog's rows by pairing table row r with curve r of the store. The marker range is
// stored first because the heights below are measured with it; the stored rows themselves are not
// changed.
std::vector<CalibrationDataRow> CalibrationArea::CalibrationDataRows(int from, int to) {
    SetMarkerRange(from, to);
    std::vector<CalibrationDataRow> rows;
    for (int r = 0; r < kCalibrationRows; ++r) {
        const CalibrationRow& stored = calibration_.rows[static_cast<size_t>(r)];
        const Curve* curve = store_.At(r);
        // A row is left out when it has neither a curve nor a stored point. With three curves in
        // the store and row 5 in use, the result holds rows 0, 1, 2 and 5, which is why each
        // carries its own row number.
        if (curve == nullptr && stored.used == 0) continue;
        CalibrationDataRow row;
        row.row = r;
        row.hasCurve = curve != nullptr;
        row.hasConcentration = stored.used != 0;
        row.concentration = stored.concentration;
        row.standardVolume = stored.standardVolume;
        // A loaded curve is measured afresh between the current markers, whereas a row without its
        // curve can show just the height saved in the table.
        if (curve != nullptr) {
            row.fileName = curve->GetFileName();
            row.curveName = curve->GetName();
            row.height = MarkerHeight(*curve);
        } else {
            row.height = stored.height;
        }
        rows.push_back(row);
    }
    return rows;
}

// Takes the whole table at once and fits it. A unit out of range keeps the old one but does not
// stop the rows from being replaced.
int CalibrationArea::ApplyCalibrationData(const std::array<CalibrationRow, kCalibrationRows>& rows,
                                          int unit) {
    calibration_.rows = rows;
    if (unit >= 0 && unit < kConcentrationUnits) calibration_.unit = static_cast<int16_t>(unit);
    const int n = ComputeCalibration(calibration_);
    // Determine relies on this count: while it is 0, a method other than standard addition is
    // refused with TooFewPoints.
    calibration_.fittedPointCount = static_cast<int16_t>(n);
    return n;
}

// The usual case has one table row for each curve in the store; the overload below takes another
// row count.
bool CalibrationArea::ComputeAdditionConcentrations() {
    return ComputeAdditionConcentrations(store_.Count());
}

bool CalibrationArea::ComputeAdditionConcentrations(int rows) {
    if (StandardAdditionConcentrations(calibration_, rows)) return true;
    op_.ShowMessage(kInvalidData);
    return false;
}

// Standard addition needs the heights of the whole series, so the curves in the store are all
// measured. The other methods read one sample, the current curve, off the fitted line.
Determination CalibrationArea::Determine() {
    if (calibration_.method == calibration_method::StandardAddition)
        return DetermineHeights(MarkerHeightsOfAll());
    // Without a current curve there is no height, which DetermineHeights reports.
    std::vector<double> heights;
    if (const Curve* curve = store_.Current()) heights.push_back(MarkerHeight(*curve));
    return DetermineHeights(heights);
}

Determination CalibrationArea::DetermineHeights(std::span<const double> heights) {
    Determination d;
    // Tested first because standard addition works from the heights passed in and does not depend
    // on fittedPointCount. The other methods need an earlier fit and then exactly one height.
    if (calibration_.method == calibration_method::StandardAddition) {
        d = DetermineStandardAddition(calibration_, heights);
    } else if (calibration_.fittedPointCount == 0) {
        d.status = CalibrationStatus::TooFewPoints;
    } else if (heights.size() != 1) {
        // An empty list, which Determine passes when no curve is current, ends here, and so does a
        // list of two or more.
        d.status = CalibrationStatus::NoActiveCurve;
    } else {
        d = DetermineSample(calibration_, heights[0]);
    }
    // The result or the reason for refusal is shown here, so a caller should use the returned
    // value without showing it again.
    if (d.status == CalibrationStatus::Ok)
        op_.ShowInformation(d.text, kDeterminationCaption);
    else
        ShowCalibrationStatus(d.status);
    return d;
}

// Shows the value LimitFromBlank stored last, so the dialog reopens with the previous entry.
std::string CalibrationArea::BlankDialogText() const {
    return FormatFixedField(calibration_.blankStdDev, 7, 3);
}

// True means that the text was a number and the dialog may close; it does not tell whether a limit
// was found.
bool CalibrationArea::ConfirmBlankDialog(const std::string& text) {
    const std::optional<double> value = ParseNumberField(text);
    if (!value) {
        op_.ShowMessage(kInvalidData, kErrorCaption);
        return false;
    }
    LimitFromBlank(*value);
    return true;
}

LimitResult CalibrationArea::LimitFromBlank(double blankStdDevNanoamps) {
    calibration_.blankStdDev = blankStdDevNanoamps;
    // Written as a negated comparison so that a NaN is refused together with zero and negative
    // values.
    if (!(blankStdDevNanoamps > 0.0)) return {CalibrationStatus::InvalidData, 0.0, ""};
    // The namespace is needed: inside this class the plain name finds the member, which takes one
    // argument and hides the free function.
    const LimitResult l = quorvel::LimitFromBlank(calibration_, blankStdDevNanoamps);
    if (l.status == CalibrationStatus::Ok)
        op_.ShowInformation(l.text, kLimitCaption);
    else
        ShowCalibrationStatus(l.status);
    return l;
}

bool CalibrationArea::CanShowCalibration() {
    // The fit is computed again because the row setters change the table without refitting. Three
    // points are the least accepted: with 2 the message is shown and the result is false.
    if (ComputeCalibration(calibration_) >= 3) return true;
    ShowCalibrationStatus(CalibrationStatus::TooFewPoints);
    return false;
}

void CalibrationArea::SetThroughZeroChoice(int choice) {
    // Any other choice leaves the earlier one in force.
    if (choice == kThroughZeroYes || choice == kThroughZeroNo)
        calibration_.throughZeroChoice = choice;
}

CalibrationResultTexts CalibrationArea::CalibrationResultLines() const {
    return FormatCalibrationResults(calibration_);
}

void CalibrationArea::SaveCalibration() {
    const std::optional<std::string> chosen = op_.ChooseSaveFile(kCalibrationFileFilter, "cal");
    // Cancelling the file dialog leaves the calibration and its file name as they were.
    if (!chosen) return;
    // The name is that of the file actually written, so a report can find it again.
    calibration_.fileName = WithCalibrationExtension(*chosen);
    ShowCalibrationStatus(WriteCalibrationFile(calibration_, calibration_.fileName));
}

void CalibrationArea::ReadCalibration() {
    const std::optional<std::string> chosen = op_.ChooseOpenFile(kCalibrationFileFilter);
    if (!chosen) return;
    calibration_.fileName = WithCalibrationExtension(*chosen);
    ShowCalibrationStatus(ReadCalibrationFile(calibration_, calibration_.fileName));
}

bool CalibrationArea::CanStartPeakStatistics() {
    if (store_.Current() != nullptr) return true;
    op_.ShowMessage(kNoActiveCurves);
    return false;
}

// The range must be stored before the heights are taken, because MarkerHeightsOfAll reads it from
// calibration_.
StatisticsFields CalibrationArea::PeakStatistics(int from, int to) {
    SetMarkerRange(from, to);
    return PeakStatisticsFields(MarkerHeightsOfAll());
}

bool CalibrationArea::CanStartResultsStatistics() {
    if (store_.Count() < 2) {
        op_.ShowMessage(kInvalidData);
        return false;
    }
    if (store_.Current() == nullptr) {
        op_.ShowMessage(kNoActiveCurves);
        return false;
    }
    return true;
}

ResultsStatistics CalibrationArea::ResultsStatisticsFor(int from, int to) {
    SetMarkerRange(from, to);
    const Curve* current = store_.Current();
    // With a current curve the list holds that one height; otherwise it holds one for each curve
    // in the store. The flag passed below tells the two cases apart, which the list alone could
    // not do for a store with a single curve.
    const std::vector<double> heights =
        current != nullptr ? std::vector<double>{MarkerHeight(*current)} : MarkerHeightsOfAll();
    const ResultsStatistics f = ResultsStatisticsFields(calibration_, heights, current != nullptr);
    ShowCalibrationStatus(f.status);
    return f;
}

}  // namespace quorvel
