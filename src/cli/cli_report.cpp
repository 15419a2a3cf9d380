// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-cli report: one of the three printed reports of a curve, written as a PDF file
// without a screen, through the document's reports area and the same page layouts.
#include <cstdio>
#include <string>

#include "cli/cli_command.h"
#include "document/cquorvel_doc.h"
#include "printing/report_output.h"

namespace quorvel::cli {

namespace {

// The console operator that answers the calibration file choice with --cal.
class ReportOperator : public ConsoleOperator {
  public:
    // Ignores the prompt argument and returns the preset path, or nothing when none was set, so no
    // question is put to the user.
    std::optional<std::string> ChooseOpenFile(const std::string&) override { return calFile; }
    // Filled by RunReport just before the calibration is read, and empty when --cal is absent.
    std::optional<std::string> calFile;
};

// Checks every option first, then loads the file, selects the curve, sets the calibration and
// report fields, and finally prepares the data and writes the PDF. The later calls rely on the
// state the earlier ones put into doc.
int RunReport(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Writes a report of one curve of a curve file as a PDF file (A4): kind 0 the curve's "
        "measurement parameters, 1 the standard report with description and calibration, 2 the "
        "full report with the table of points.");
    parser.addPositionalArgument("IN", "Curve file (.volt or .vol).");
    parser.addOption({"kind", "0, 1 or 2.", "K"});
    parser.addOption({"curve", "Index of the curve in the file, from 0 (default 0).", "K", "0"});
    parser.addOption({"cal", "Calibration file (.cal) for the standard report.", "F.cal"});
    parser.addOption({"method", "comparison, curve (default) or addition.", "method", "curve"});
    parser.addOption({"through-zero", "Model of the result: yes or no (default).", "choice", "no"});
    parser.addOption({"description", "\"Opis\" of the standard report.", "TEXT"});
    parser.addOption({"sample", "\"Próbka\" of the standard report.", "TEXT"});
    parser.addOption({"operator", "\"Operator\" of the standard report.", "TEXT"});
    parser.addOption({"validation", "\"Walidacja\" of the standard report.", "TEXT"});
    parser.addOption({"pdf", "The PDF file to write (replaced when it exists).", "OUT.pdf"});
    if (const auto end = ParseCommandLine(parser, args)) return *end;
    if (parser.positionalArguments().size() != 1) return UsageError(parser, "Expected IN.");
    const std::optional<int> kind = ToInt(parser.value("kind"));
    // The test takes the kinds as one unbroken range from CurveAndParameters to Full, so a new
    // kind has to keep the values consecutive.
    if (!kind || *kind < report_kind::CurveAndParameters || *kind > report_kind::Full)
        return UsageError(parser, "--kind takes 0, 1 or 2.");
    const std::optional<int> curve = ToInt(parser.value("curve"));
    // Only negative indexes can be refused here; the upper limit is known once the file is loaded.
    if (!curve || *curve < 0) return UsageError(parser, "--curve takes an index from 0.");
    // An empty value covers both a missing --pdf and one given without text.
    if (parser.value("pdf").isEmpty()) return UsageError(parser, "--pdf OUT.pdf is needed.");
    const int method =
        Choice(parser.value("method"), {{"comparison", calibration_method::Comparison},
                                        {"curve", calibration_method::CalibrationCurve},
                                        {"addition", calibration_method::StandardAddition}});
    if (method < 0) return UsageError(parser, "Unknown method: " + parser.value("method"));
    const int throughZero =
        Choice(parser.value("through-zero"), {{"yes", kThroughZeroYes}, {"no", kThroughZeroNo}});
    if (throughZero < 0) return UsageError(parser, "--through-zero takes yes or no.");

    ReportOperator op;
    CQuorvelDoc doc(op);
    const std::string in = parser.positionalArguments().at(0).toStdString();
    // A load that succeeds but recorded a message is refused too, so the message count is zero
    // from here on.
    if (!doc.Files().LoadAllFromFile(in) || op.MessageCount() > 0)
        return Fail("Cannot read the curves of " + in);
    // In a file of three curves, index 2 is the last one accepted and 3 is refused.
    if (*curve >= doc.Store().Count())
        return Fail("The file holds " + std::to_string(doc.Store().Count()) + " curves.");
    // Neither the calibration nor the report calls below name a curve, so the selection has to
    // come first.
    doc.Select(*curve);
    // Clears the calibration comment and sets the method, but hands the current curve shape back
    // unchanged.
    doc.Calibration().SetCalibrationSettings("", method, doc.Calibration().State().curveShape);
    doc.Calibration().SetThroughZeroChoice(throughZero);
    if (parser.isSet("cal")) {
        // ReadCalibration takes no path and gets it through ChooseOpenFile, so calFile must be set
        // before the call.
        op.calFile = parser.value("cal").toStdString();
        doc.Calibration().ReadCalibration();
        // No result is taken from ReadCalibration, so a failure is recognised by the message
        // count, which was zero after loading.
        if (op.MessageCount() > 0) return kExitFailure;
    }
    // The values are matched by position: description, sample, operator, validation, kind. Options
    // left out give empty strings.
    doc.Reports().SetSettings(
        {parser.value("description").toStdString(), parser.value("sample").toStdString(),
         parser.value("operator").toStdString(), parser.value("validation").toStdString(), *kind});
    // A standard report without calibration points is still written; the note went to stderr.
    const std::optional<ReportData> data = doc.Reports().Prepare(*kind, ReportClockNow());
    // Without prepared data the command ends before the PDF path is used.
    if (!data) return kExitFailure;
    if (!WriteReportPdf(parser.value("pdf"), *kind, *data))
        return Fail("Cannot write " + parser.value("pdf").toStdString());
    return kExitOk;
}

const CliRegistration kReport({"report", "A report of one curve as a PDF file", &RunReport, true});

}  // namespace

}  // namespace quorvel::cli
