// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-cli calibrate: the line through given standards, the through-zero decision, and on
// request the determination of a sample height and the limit from a blank, all through the
// document's calibration commands.
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "document/cquorvel_doc.h"

namespace quorvel::cli {

namespace {

// Collects the document's messages: result boxes go to stdout (or into the JSON), every other
// message is an error for stderr.
class CalibrateOperator : public Operator {
  public:
    void ShowMessage(const std::string& text, const std::string& caption = "") override {
        last = text;
        lastCaption = caption;
    }
    bool AskYesNo(const std::string&, const std::string& = "") override { return false; }
    std::string last;
    std::string lastCaption;
};

// A unit by its displayed name or by that name typed with u for µ.
int UnitIndex(const QString& name) {
    for (int i = 0; i < kConcentrationUnits; ++i) {
        const QString unit = QString::fromUtf8(ConcentrationUnitName(i));
        if (name == unit || name == QString(unit).replace(QChar(0xB5), 'u')) return i;
    }
    return -1;
}

std::string Number(double v) {
    return FormatGeneralField(v, 0, 6);
}

int RunCalibrate(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Fits height = a + b * concentration to the standards and decides whether the line may "
        "pass through zero; optionally determines a sample and the limit from a blank.");
    parser.addOption(
        {"standard", "A standard: concentration and height in µA (repeat, 1-15).", "C:H"});
    parser.addOption({"method", "comparison, curve (default) or addition.", "method", "curve"});
    parser.addOption(
        {"through-zero", "Model of the determination: yes or no (default).", "choice", "no"});
    parser.addOption({"sample-height",
                      "Height of the sample in µA (comparison, curve: once). For addition, the "
                      "heights of the sample and its additions (repeat; default: the standards).",
                      "H"});
    parser.addOption({"blank-sd", "Standard deviation of the blank in nA (above 0).", "NA"});
    parser.addOption({"unit", "mM (default), uM, nM, g/l, mg/l or ug/l.", "unit", "mM"});
    parser.addOption({"json", "Print every number as a JSON field."});
    if (const auto end = ParseCommandLine(parser, args)) return *end;
    if (!parser.positionalArguments().isEmpty())
        return UsageError(parser, "Unexpected argument: " + parser.positionalArguments().first());

    std::array<CalibrationRow, kCalibrationRows> rows{};
    const QStringList standards = parser.values("standard");
    if (standards.isEmpty()) return UsageError(parser, "At least one --standard C:H is needed.");
    if (standards.size() > kCalibrationRows)
        return UsageError(parser, "At most 15 standards can be given.");
    for (int i = 0; i < standards.size(); ++i) {
        const QStringList parts = standards[i].split(':');
        const auto c = parts.size() == 2 ? ParseNumberField(parts[0].toStdString()) : std::nullopt;
        const auto h = parts.size() == 2 ? ParseNumberField(parts[1].toStdString()) : std::nullopt;
        if (!c || !h) return UsageError(parser, "Not a standard C:H: " + standards[i]);
        rows[static_cast<size_t>(i)] = {1, *h, *c, 0.0};
    }
    const int method =
        Choice(parser.value("method"), {{"comparison", calibration_method::Comparison},
                                        {"curve", calibration_method::CalibrationCurve},
                                        {"addition", calibration_method::StandardAddition}});
    if (method < 0) return UsageError(parser, "Unknown method: " + parser.value("method"));
    const int throughZero =
        Choice(parser.value("through-zero"), {{"yes", kThroughZeroYes}, {"no", kThroughZeroNo}});
    if (throughZero < 0) return UsageError(parser, "--through-zero takes yes or no.");
    const int unit = UnitIndex(parser.value("unit"));
    if (unit < 0) return UsageError(parser, "Unknown unit: " + parser.value("unit"));
    std::vector<double> sampleHeights;
    for (const QString& text : parser.values("sample-height")) {
        const auto h = ParseNumberField(text.toStdString());
        if (!h) return UsageError(parser, "Not a height: " + text);
        sampleHeights.push_back(*h);
    }
    if (method != calibration_method::StandardAddition && sampleHeights.size() > 1)
        return UsageError(parser, "Give one --sample-height for this method.");
    std::optional<double> blank;
    if (parser.isSet("blank-sd")) {
        blank = ParseNumberField(parser.value("blank-sd").toStdString());
        if (!blank || !(*blank > 0.0))
            return UsageError(parser, "--blank-sd takes a number above 0 (nA).");
    }
    const bool json = parser.isSet("json");

    CalibrateOperator op;
    CQuorvelDoc doc(op);
    doc.Calibration().SetCalibrationSettings("", method, 0);
    doc.Calibration().SetThroughZeroChoice(throughZero);
    const int n = doc.Calibration().ApplyCalibrationData(rows, unit);
    if (n < 2) return Fail(CalibrationMessage(CalibrationStatus::TooFewPoints));
    const CalibrationResults& r = doc.Calibration().State().results;
    // Equal concentrations leave no line; its numbers are never printed as a result.
    if (!std::isfinite(r.a) || !std::isfinite(r.b))
        return Fail(CalibrationMessage(CalibrationStatus::DataError));
    const std::string unitName = ConcentrationUnitName(unit);

    std::optional<Determination> determination;
    if (method == calibration_method::StandardAddition) {
        if (sampleHeights.empty())
            for (int i = 0; i < standards.size(); ++i)
                sampleHeights.push_back(rows[static_cast<size_t>(i)].height);
        determination = doc.Calibration().DetermineHeights(sampleHeights);
    } else if (!sampleHeights.empty()) {
        determination = doc.Calibration().DetermineHeights(sampleHeights);
    }
    if (determination && determination->status != CalibrationStatus::Ok) return Fail(op.last);
    std::optional<LimitResult> limit;
    if (blank) {
        limit = doc.Calibration().LimitFromBlank(*blank);
        if (limit->status != CalibrationStatus::Ok) return Fail(op.last);
    }

    std::string out;
    if (json) {
        out = "{\"n\": " + std::to_string(n) + ", \"unit\": " + JsonString(unitName) +
              ", \"intercept\": {\"a\": " + JsonNumber(r.a) + ", \"b\": " + JsonNumber(r.b) +
              ", \"s2\": " + JsonNumber(r.s2) + ", \"ciA\": " + JsonNumber(r.ciA) +
              ", \"ciB\": " + JsonNumber(r.ciB) + ", \"r\": " + JsonNumber(r.r) + "}" +
              ", \"throughZero\": " + (r.throughZero ? "true" : "false") +
              ", \"final\": {\"a\": " + JsonNumber(r.aFinal) + ", \"b\": " + JsonNumber(r.bFinal) +
              ", \"ciB\": " + JsonNumber(r.ciBFinal) + ", \"r\": " + JsonNumber(r.rFinal) + "}";
        if (determination) {
            const Estimate& e = determination->estimate;
            out += ", \"determination\": {\"concentration\": " + JsonNumber(e.concentration) +
                   ", \"uncertainty\": " +
                   (e.uncertaintyDefined ? JsonNumber(e.uncertainty) : std::string("null")) +
                   ", \"text\": " + JsonString(determination->text) + "}";
        }
        if (limit)
            out += ", \"limit\": {\"value\": " + JsonNumber(limit->limit) +
                   ", \"text\": " + JsonString(limit->text) + "}";
        out += "}\n";
    } else {
        out = "n = " + std::to_string(n) + "\n";
        out += "a = " + Number(r.a) + " µA\nb = " + Number(r.b) + " µA/" + unitName +
               "\ns2 = " + Number(r.s2) + "\nCIa = " + Number(r.ciA) +
               " µA\nCIb = " + Number(r.ciB) + " µA/" + unitName + "\nr = " + Number(r.r) + "\n";
        out += std::string("Przez 0: ") + (r.throughZero ? "Tak" : "Nie") + "\n";
        out += "a' = " + Number(r.aFinal) + " µA\nb' = " + Number(r.bFinal) + " µA/" + unitName +
               "\nCIb' = " + Number(r.ciBFinal) + " µA/" + unitName + "\nr' = " + Number(r.rFinal) +
               "\n";
        if (determination) out += "\n" + determination->text + "\n";
        if (limit) out += "\n" + limit->text + "\n";
    }
    std::fputs(out.c_str(), stdout);
    return kExitOk;
}

const CliRegistration kCalibrate({"calibrate",
                                  "Calibration line, determination and limit from standards",
                                  &RunCalibrate});

}  // namespace

}  // namespace quorvel::cli
