// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-cli statistics: the peak/wave statistics of every curve of a file between two point
// indexes and, with a calibration, the statistics of the determined concentrations, through the
// document functions of the two statistics dialogs.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "document/cquorvel_doc.h"
#include "files/curve_file_loader.h"
#include "processing/smoothing.h"

namespace quorvel::cli {

namespace {

// Keeps the document's last message for stderr; the .cal file comes from --cal.
class StatisticsOperator : public Operator {
  public:
    void ShowMessage(const std::string& text, const std::string& = "") override { last = text; }
    bool AskYesNo(const std::string&, const std::string& = "") override { return false; }
    std::optional<std::string> ChooseOpenFile(const std::string&) override { return openPath; }
    std::string last;
    std::optional<std::string> openPath;
};

void AddOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        "Statistics of the peak or wave heights of every curve of IN between two point indexes "
        "and, with a calibration, of the concentrations determined from them.");
    parser.addPositionalArgument("IN", "Curve file (.volt or .vol).");
    parser.addOption({"from", "First marker point index (default: that of --cal).", "I"});
    parser.addOption({"to", "Second marker point index (default: that of --cal).", "J"});
    parser.addOption({"shape", "peak (default), wave, anodic or cathodic.", "shape", "peak"});
    parser.addOption({"cal", "Calibration file (.cal) for the results statistics.", "F"});
    parser.addOption({"standard", "A standard C:H, after those of --cal (repeat).", "C:H"});
    parser.addOption({"method", "comparison, curve (default) or addition.", "method", "curve"});
    parser.addOption({"through-zero", "Model: yes or no (default).", "choice", "no"});
    parser.addOption({"curve",
                      "Results of this one curve (index) as the current curve; default: the "
                      "statistics over every curve.",
                      "K"});
    parser.addOption({"json", "Print JSON."});
}

bool LoadInput(CQuorvelDoc& doc, const std::string& file) {
    const CurveFileKind kind = CurveFileKindOf(file);
    if (kind == CurveFileKind::Other) {
        std::fprintf(stderr, "Not a curve file (.volt or .vol): %s\n", file.c_str());
        return false;
    }
    const LoadResult result = LoadCurveFile(file, 0, kind, doc.Store());
    if (result.status != LoadResult::Status::Done || doc.Store().Count() == 0) {
        std::fprintf(stderr, "Cannot read the curves of %s\n", file.c_str());
        return false;
    }
    return true;
}

// Reads --cal and adds --standard; true when a calibration line exists afterwards. Gives the
// exit status in code when the command ends here.
bool Calibrate(const QCommandLineParser& parser, CQuorvelDoc& doc, StatisticsOperator& op,
               std::optional<int>& code) {
    if (parser.isSet("cal")) {
        op.openPath = parser.value("cal").toStdString();
        doc.Calibration().ReadCalibration();
        if (!op.last.empty()) {
            code = Fail(op.last + ": " + *op.openPath);
            return false;
        }
    }
    CalibrationArea& cal = doc.Calibration();
    int next = UsedRowCount(cal.State());
    for (const QString& text : parser.values("standard")) {
        const QStringList parts = text.split(':');
        const auto c = parts.size() == 2 ? ParseNumberField(parts[0].toStdString()) : std::nullopt;
        const auto h = parts.size() == 2 ? ParseNumberField(parts[1].toStdString()) : std::nullopt;
        if (!c || !h || next >= kCalibrationRows) {
            code = UsageError(parser, "Not a standard C:H (at most 15): " + text);
            return false;
        }
        cal.SetRow(next++, {1, *h, *c, 0.0});
    }
    if (next == 0) return false;
    if (doc.Calibration().ApplyCalibrationData(cal.State().rows, cal.State().unit) < 2) {
        code = Fail(CalibrationMessage(CalibrationStatus::TooFewPoints));
        return false;
    }
    return true;
}

std::string Trimmed(const std::string& field) {
    return QString::fromStdString(field).trimmed().toStdString();
}

std::string FieldsJson(const std::string& meanName, const std::string& mean,
                       const std::string& deviation, const std::string& variation,
                       const std::string& count) {
    return "{\"" + meanName + "\": " + JsonString(Trimmed(mean)) +
           ", \"deviation\": " + JsonString(Trimmed(deviation)) +
           ", \"variation\": " + JsonString(Trimmed(variation)) +
           ", \"count\": " + JsonString(Trimmed(count)) + "}";
}

std::string FieldsText(const char* title, const char* meanLabel, const std::string& mean,
                       const std::string& deviation, const std::string& variation,
                       const std::string& count) {
    return std::string(title) + "\n" + meanLabel + ": " + Trimmed(mean) +
           "\nOdchylenie standardowe: " + Trimmed(deviation) +
           "\nWspółczynnik zmienności: " + Trimmed(variation) +
           "\nLiczba wyników: " + Trimmed(count) + "\n";
}

std::string Report(const CQuorvelDoc& doc, int from, int to, const StatisticsFields& peak,
                   const std::optional<ResultsStatistics>& results, bool json) {
    std::vector<double> heights;
    for (int i = 0; i < doc.Store().Count(); ++i)
        heights.push_back(doc.Calibration().MarkerHeight(*doc.Store().At(i)));
    if (!json) {
        std::string out = FieldsText("Analiza statystyczna piku/fali", "Średnia wysokość piku/fali",
                                     peak.mean, peak.deviation, peak.variation, peak.count);
        if (results)
            out +=
                "\n" + FieldsText("Analiza statystyczna wyników", "Stężenie średnie", results->mean,
                                  results->deviation, results->variation, results->count);
        return out;
    }
    std::string list = "[";
    for (size_t i = 0; i < heights.size(); ++i)
        list += std::string(i ? ", " : "") + JsonNumber(heights[i]);
    const SampleStats s = SampleStatistics(heights);
    std::string out = "{\"from\": " + std::to_string(from) + ", \"to\": " + std::to_string(to) +
                      ", \"heights\": " + list + "], \"mean\": " + JsonNumber(s.mean) +
                      ", \"sd\": " + JsonNumber(s.sd) + ", \"ci\": " + JsonNumber(s.ci) +
                      ", \"cv\": " + JsonNumber(s.cv) + ", \"peak\": " +
                      FieldsJson("mean", peak.mean, peak.deviation, peak.variation, peak.count);
    if (results)
        out += ", \"results\": " + FieldsJson("mean", results->mean, results->deviation,
                                              results->variation, results->count);
    return out + "}\n";
}

// The marker range and the curve selection; gives the exit status when the command ends.
std::optional<int> SetUp(const QCommandLineParser& parser, CQuorvelDoc& doc, bool fromFile,
                         int& from, int& to) {
    if (parser.isSet("from") || parser.isSet("to") || !fromFile) {
        const auto f = ToInt(parser.value("from"));
        const auto t = ToInt(parser.value("to"));
        if (!f || !t || *f < 0 || *t < 0)
            return UsageError(parser, "--from and --to take point indexes.");
        from = *f;
        to = *t;
    } else {
        from = doc.Calibration().State().markerFrom;
        to = doc.Calibration().State().markerTo;
    }
    for (int i = 0; i < doc.Store().Count(); ++i) {
        const int count = ProcessedCount(*doc.Store().At(i));
        if (from >= count || to >= count || from < 0 || to < 0)
            return Fail("Curve " + std::to_string(i) + " has " + std::to_string(count) +
                        " points; the markers are outside it.");
    }
    if (!parser.isSet("curve")) {
        doc.ActivateAll();
        return std::nullopt;
    }
    const auto k = ToInt(parser.value("curve"));
    if (!k || *k < 0 || *k >= doc.Store().Count())
        return UsageError(parser, "--curve takes the index of a curve of IN.");
    doc.Select(*k);
    return std::nullopt;
}

int RunStatistics(const QStringList& args) {
    QCommandLineParser parser;
    AddOptions(parser);
    if (const auto end = ParseCommandLine(parser, args)) return *end;
    if (parser.positionalArguments().size() != 1) return UsageError(parser, "Expected IN.");
    const int shape =
        Choice(parser.value("shape"), {{"peak", 0}, {"wave", 1}, {"anodic", 2}, {"cathodic", 3}});
    if (shape < 0) return UsageError(parser, "--shape takes peak, wave, anodic or cathodic.");
    const int method =
        Choice(parser.value("method"), {{"comparison", calibration_method::Comparison},
                                        {"curve", calibration_method::CalibrationCurve},
                                        {"addition", calibration_method::StandardAddition}});
    if (method < 0) return UsageError(parser, "Unknown method: " + parser.value("method"));
    const int zero =
        Choice(parser.value("through-zero"), {{"yes", kThroughZeroYes}, {"no", kThroughZeroNo}});
    if (zero < 0) return UsageError(parser, "--through-zero takes yes or no.");

    StatisticsOperator op;
    CQuorvelDoc doc(op);
    if (!LoadInput(doc, parser.positionalArguments().first().toStdString())) return kExitFailure;
    doc.Calibration().SetCalibrationSettings("", method, shape);
    doc.Calibration().SetThroughZeroChoice(zero);
    std::optional<int> code;
    const bool calibrated = Calibrate(parser, doc, op, code);
    if (code) return *code;
    int from = 0, to = 0;
    if (const auto end = SetUp(parser, doc, parser.isSet("cal"), from, to)) return *end;

    const StatisticsFields peak = doc.Calibration().PeakStatistics(from, to);
    std::optional<ResultsStatistics> results;
    if (calibrated) {
        results = doc.Calibration().ResultsStatisticsFor(from, to);
        if (results->status != CalibrationStatus::Ok) return Fail(op.last);
    }
    const std::string out = Report(doc, from, to, peak, results, parser.isSet("json"));
    std::fputs(out.c_str(), stdout);
    return kExitOk;
}

const CliRegistration kStatistics({"statistics",
                                   "Statistics of heights and determined concentrations",
                                   &RunStatistics});

}  // namespace

}  // namespace quorvel::cli
