// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-cli calibrate: the line through given standards (typed, read from a .cal file, or with
// their concentrations computed from the volumes of a standard addition), the through-zero
// decision, and on request the determination of a sample height, the limit from a blank and a
// .cal file of the standards, all through the document's calibration commands.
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
// message is an error for stderr. File choices answer with the paths of the options.
class CalibrateOperator : public Operator {
  public:
    // Keeps just the latest message. A caller that detects failure by a non-empty text must empty
    // last before it runs the command.
    void ShowMessage(const std::string& text, const std::string& caption = "") override {
        last = text;
        lastCaption = caption;
    }
    // Questions are answered no without a prompt, so none of them holds up a run.
    bool AskYesNo(const std::string&, const std::string& = "") override { return false; }
    // The path has to be set before the document command that asks for it; left unset, the answer
    // is nullopt, which stands for no file chosen.
    std::optional<std::string> ChooseOpenFile(const std::string&) override { return openPath; }
    std::optional<std::string> ChooseSaveFile(const std::string&, const std::string&) override {
        return savePath;
    }
    std::string last;
    std::string lastCaption;
    std::optional<std::string> openPath;
    std::optional<std::string> savePath;
};

// A unit by its displayed name or by that name typed with u for µ.
int UnitIndex(const QString& name) {
    for (int i = 0; i < kConcentrationUnits; ++i) {
        const QString unit = QString::fromUtf8(ConcentrationUnitName(i));
        // Both comparisons are case-sensitive: uM gives 1 and ug/l gives 5, while UM gives -1.
        if (name == unit || name == QString(unit).replace(QChar(0xB5), 'u')) return i;
    }
    return -1;
}

std::string Number(double v) {
    return FormatGeneralField(v, 0, 6);
}

void AddOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        "Fits height = a + b * concentration to the standards and decides whether the line may "
        "pass through zero; optionally determines a sample and the limit from a blank.");
    parser.addOption(
        {"standard", "A standard: concentration and height in µA (repeat, 1-15).", "C:H"});
    parser.addOption({"cal", "Read standards, unit and markers from a .cal file first.", "F"});
    parser.addOption({"save-cal", "Write the standards to a .cal file.", "F"});
    // The registered default means that value() returns a usable word even when the option is
    // absent, so ReadInputs needs no isSet test for it.
    parser.addOption({"method", "comparison, curve (default) or addition.", "method", "curve"});
    parser.addOption(
        {"through-zero", "Model of the determination: yes or no (default).", "choice", "no"});
    parser.addOption({"sample-height",
                      "Height of the sample in µA (comparison, curve: once). For addition, the "
                      "heights of the sample and its additions (repeat; default: the standards).",
                      "H"});
    parser.addOption({"blank-sd", "Standard deviation of the blank in nA (above 0).", "NA"});
    // No default is registered, because an absent --unit has to stay distinguishable: the unit
    // read from a .cal file is then kept. The mM of the help text is unit 0, the initial value in
    // Calibration.
    parser.addOption({"unit", "mM (default), uM, nM, g/l, mg/l or ug/l.", "unit"});
    parser.addOption({"v0", "Standard addition: volume of the analysed solution in ml.", "ML"});
    parser.addOption({"cw", "Standard addition: concentration of the standard solution.", "C"});
    parser.addOption({"volume",
                      "Standard addition: volume of standard added, in ml, one per standard in "
                      "order (repeat). With --v0 and --cw the concentrations are computed; a "
                      "standard may then be given as :H.",
                      "ML"});
    parser.addOption({"ignore-standard-volume",
                      "Standard addition: leave the added volume out of the dilution."});
    parser.addOption({"json", "Print every number as a JSON field."});
}

// The optional members tell an option that was not given from one given as 0. An absent unit
// leaves the document's unit alone, and the presence of v0 is what switches on the computing of
// concentrations from volumes.
struct Inputs {
    int method = calibration_method::CalibrationCurve;
    int throughZero = kThroughZeroNo;
    std::optional<int> unit;
    std::vector<double> sampleHeights;
    std::optional<double> blank;
    std::optional<double> v0, cw;
    std::vector<double> volumes;
    bool json = false;
};

// The options other than the standards; nullopt after a usage error was printed into code.
std::optional<Inputs> ReadInputs(const QCommandLineParser& parser, int& code) {
    Inputs in;
    // Returning nullopt lets each check print its message, set the exit status and leave in one
    // statement, since nullopt converts to the empty result of ReadInputs.
    auto usage = [&](const QString& message) {
        code = UsageError(parser, message);
        return std::nullopt;
    };
    in.method =
        Choice(parser.value("method"), {{"comparison", calibration_method::Comparison},
                                        {"curve", calibration_method::CalibrationCurve},
                                        {"addition", calibration_method::StandardAddition}});
    // The listed methods are 0 to 2, so a negative number can only mean a word outside the list.
    if (in.method < 0) return usage("Unknown method: " + parser.value("method"));
    in.throughZero =
        Choice(parser.value("through-zero"), {{"yes", kThroughZeroYes}, {"no", kThroughZeroNo}});
    if (in.throughZero < 0) return usage("--through-zero takes yes or no.");
    if (parser.isSet("unit")) {
        in.unit = UnitIndex(parser.value("unit"));
        if (*in.unit < 0) return usage("Unknown unit: " + parser.value("unit"));
    }
    for (const QString& text : parser.values("sample-height")) {
        const auto h = ParseNumberField(text.toStdString());
        if (!h) return usage("Not a height: " + text);
        in.sampleHeights.push_back(*h);
    }
    // The comparison and curve methods determine a single height, while addition takes the whole
    // series of the sample and its additions.
    if (in.method != calibration_method::StandardAddition && in.sampleHeights.size() > 1)
        return usage("Give one --sample-height for this method.");
    if (parser.isSet("blank-sd")) {
        in.blank = ParseNumberField(parser.value("blank-sd").toStdString());
        // The limit command expects a deviation above 0, so zero and negative numbers are refused
        // here. Being a negated comparison, the test would refuse NaN as well.
        if (!in.blank || !(*in.blank > 0.0))
            return usage("--blank-sd takes a number above 0 (nA).");
    }
    for (const char* name : {"v0", "cw"}) {
        if (!parser.isSet(name)) continue;
        const auto v = ParseNumberField(parser.value(name).toStdString());
        // The parsed number is stored through a conditional that yields one of the two optionals
        // itself, not a copy, so the assignment lands in v0 or in cw.
        if (!v) return usage(QString("--%1 takes a number.").arg(name));
        (std::string(name) == "v0" ? in.v0 : in.cw) = v;
    }
    for (const QString& text : parser.values("volume")) {
        const auto v = ParseNumberField(text.toStdString());
        if (!v) return usage("Not a volume: " + text);
        in.volumes.push_back(*v);
    }
    // From here on a present v0 implies a present cw and at least one volume; GatherStandards
    // relies on this when it tests v0 alone and then dereferences both. Whether there is one
    // volume per standard can be checked only there, once the rows are known.
    if (in.v0.has_value() != in.cw.has_value() || (in.v0.has_value() && in.volumes.empty()))
        return usage("A standard addition needs --v0, --cw and a --volume per standard.");
    in.json = parser.isSet("json");
    return in;
}

// Appends the typed standards after the used rows (from a .cal file). A missing concentration
// is allowed when it is computed from volumes. False after a usage error printed into code.
bool AddStandards(const QCommandLineParser& parser, bool computed, CalibrationArea& cal,
                  int& code) {
    // The used rows are taken to fill the table from row 0 without gaps, as ApplyCalibrationFile
    // leaves them, so their count is also the first free index. After a file with 4 points the
    // first typed standard goes into row 4.
    int next = UsedRowCount(cal.State());
    for (const QString& text : parser.values("standard")) {
        if (next >= kCalibrationRows) {
            code = UsageError(parser, "At most 15 standards can be given.");
            return false;
        }
        const QStringList parts = text.split(':');
        // Only a blank concentration counts as left out. With volumes given, ":2.5" is accepted,
        // but "x:2.5" is still refused, so a mistyped number is not silently replaced by a
        // computed one.
        const bool noConcentration = parts.size() == 2 && parts[0].trimmed().isEmpty();
        // Anything but exactly two parts leaves both numbers empty, so "1:2:3" fails the test
        // below just as a bad number does.
        const auto c = parts.size() == 2 ? ParseNumberField(parts[0].toStdString()) : std::nullopt;
        const auto h = parts.size() == 2 ? ParseNumberField(parts[1].toStdString()) : std::nullopt;
        if (!h || (!c && !(computed && noConcentration))) {
            code = UsageError(parser, "Not a standard C:H: " + text);
            return false;
        }
        // The values follow the field order of CalibrationRow, height before concentration, which
        // is the reverse of the typed C:H. A left-out concentration is stored as 0 until
        // ComputeAdditionConcentrations replaces it.
        cal.SetRow(next++, {1, *h, c.value_or(0.0), 0.0});
    }
    // The count includes rows that came from the file, so --cal without any --standard is enough.
    if (next == 0) {
        code = UsageError(parser, "At least one --standard C:H or a --cal file is needed.");
        return false;
    }
    return true;
}

// Gives bare fields without enclosing braces, because JsonReport places them directly in its
// top-level object. The final model has no "sa", as the results hold no such value for it.
std::string ModelJson(const CalibrationResults& r) {
    return "\"intercept\": {\"a\": " + JsonNumber(r.a) + ", \"b\": " + JsonNumber(r.b) +
           ", \"s2\": " + JsonNumber(r.s2) + ", \"sa\": " + JsonNumber(r.sa) +
           ", \"sb\": " + JsonNumber(r.sb) + ", \"ciA\": " + JsonNumber(r.ciA) +
           ", \"ciB\": " + JsonNumber(r.ciB) + ", \"r\": " + JsonNumber(r.r) + "}" +
           ", \"throughZero\": " + (r.throughZero ? "true" : "false") +
           ", \"final\": {\"a\": " + JsonNumber(r.aFinal) + ", \"b\": " + JsonNumber(r.bFinal) +
           ", \"s2\": " + JsonNumber(r.s2Final) + ", \"sb\": " + JsonNumber(r.sbFinal) +
           ", \"ciA\": " + JsonNumber(r.ciAFinal) + ", \"ciB\": " + JsonNumber(r.ciBFinal) +
           ", \"r\": " + JsonNumber(r.rFinal) + "}";
}

std::string StandardsJson(const Calibration& cal) {
    std::string out = "[";
    for (const CalibrationRow& row : cal.rows) {
        if (row.used == 0) continue;
        // A length above 1 means that a standard already follows the bracket. Testing the row
        // index instead would go wrong when the first rows are unused and skipped.
        if (out.size() > 1) out += ", ";
        out += "{\"concentration\": " + JsonNumber(row.concentration) +
               ", \"height\": " + JsonNumber(row.height) +
               ", \"volume\": " + JsonNumber(row.standardVolume) + "}";
    }
    return out + "]";
}

// The lines of the results window, as the window shows them.
std::string WindowJson(const CalibrationResultTexts& t) {
    return "{\"a\": " + JsonString(t.a) + ", \"b\": " + JsonString(t.b) +
           ", \"r\": " + JsonString(t.r) + ", \"caption\": " + JsonString(t.caption) +
           ", \"aFinal\": " + JsonString(t.aFinal) + ", \"bFinal\": " + JsonString(t.bFinal) +
           ", \"rFinal\": " + JsonString(t.rFinal) + "}";
}

// The determination and limit keys appear only when those results were asked for, so a reader of
// the JSON has to test for them. Numbers stand beside the texts shown to a user, which lets a
// script avoid parsing the texts.
std::string JsonReport(const CQuorvelDoc& doc, const std::optional<Determination>& determination,
                       const std::optional<LimitResult>& limit) {
    const Calibration& cal = doc.Calibration().State();
    const CalibrationResults& r = cal.results;
    std::string out = "{\"n\": " + std::to_string(r.n) + ", \"m\": " + std::to_string(r.m) +
                      ", \"unit\": " + JsonString(ConcentrationUnitName(cal.unit)) +
                      ", \"markerFrom\": " + std::to_string(cal.markerFrom) +
                      ", \"markerTo\": " + std::to_string(cal.markerTo) +
                      ", \"standards\": " + StandardsJson(cal) + ", " + ModelJson(r) +
                      ", \"window\": " + WindowJson(doc.Calibration().CalibrationResultLines());
    if (determination) {
        // An uncertainty without a value is written as null, so that whatever number the field
        // holds is not taken for a result.
        const Estimate& e = determination->estimate;
        out += ", \"determination\": {\"concentration\": " + JsonNumber(e.concentration) +
               ", \"uncertainty\": " +
               (e.uncertaintyDefined ? JsonNumber(e.uncertainty) : std::string("null")) +
               ", \"text\": " + JsonString(determination->text) + "}";
    }
    if (limit)
        out += ", \"limit\": {\"value\": " + JsonNumber(limit->limit) +
               ", \"text\": " + JsonString(limit->text) + "}";
    return out + "}\n";
}

std::string TextReport(const CQuorvelDoc& doc, const std::optional<Determination>& determination,
                       const std::optional<LimitResult>& limit) {
    const Calibration& cal = doc.Calibration().State();
    const CalibrationResults& r = cal.results;
    const std::string unitName = ConcentrationUnitName(cal.unit);
    std::string out = "n = " + std::to_string(r.n) + "\n";
    out += "a = " + Number(r.a) + " µA\nb = " + Number(r.b) + " µA/" + unitName +
           "\ns2 = " + Number(r.s2) + "\nsa = " + Number(r.sa) + " µA\nsb = " + Number(r.sb) +
           " µA/" + unitName + "\nCIa = " + Number(r.ciA) + " µA\nCIb = " + Number(r.ciB) + " µA/" +
           unitName + "\nr = " + Number(r.r) + "\n";
    out += std::string("Przez 0: ") + (r.throughZero ? "Tak" : "Nie") + "\n";
    // The primed values are the final model and are printed in either case: after "Nie" they
    // repeat the intercept model, after "Tak" they describe the line through zero.
    out += "a' = " + Number(r.aFinal) + " µA\nb' = " + Number(r.bFinal) + " µA/" + unitName +
           "\ns2' = " + Number(r.s2Final) + "\nsb' = " + Number(r.sbFinal) + " µA/" + unitName +
           "\nCIb' = " + Number(r.ciBFinal) + " µA/" + unitName + "\nr' = " + Number(r.rFinal) +
           "\n";
    if (determination) out += "\n" + determination->text + "\n";
    if (limit) out += "\n" + limit->text + "\n";
    return out;
}

// Reads the .cal file, adds the typed standards and computes the addition concentrations.
// Gives the exit status when the command ends here.
std::optional<int> GatherStandards(const QCommandLineParser& parser, const Inputs& in,
                                   CQuorvelDoc& doc, CalibrateOperator& op) {
    if (parser.isSet("cal")) {
        op.openPath = parser.value("cal").toStdString();
        // The outcome of ReadCalibration is judged by whether it showed a message, so an earlier
        // text left here would look like a failed read.
        op.last.clear();
        doc.Calibration().ReadCalibration();
        if (!op.last.empty()) return Fail(op.last + ": " + *op.openPath);
    }
    CalibrationArea& cal = doc.Calibration();
    int code = kExitOk;
    if (!AddStandards(parser, in.v0.has_value(), cal, code)) return code;
    // Set after the file has been read, so that --unit takes precedence over the unit stored in
    // the file.
    if (in.unit) cal.SetUnit(*in.unit);
    // Counted after the typed standards were added, so the volumes cover both sources, those of
    // the file first. Two rows from a file and three typed ones need five --volume options, the
    // first two belonging to the file.
    const int rows = UsedRowCount(cal.State());
    if (!in.v0) return std::nullopt;
    if (static_cast<int>(in.volumes.size()) != rows)
        return UsageError(parser,
                          "Give one --volume per standard (" + QString::number(rows) + ").");
    for (int i = 0; i < rows; ++i) cal.SetRowStandardVolume(i, in.volumes[i]);
    // The row volumes and these inputs must be in the document before the next call, which
    // computes the concentrations from them.
    cal.SetAdditionInputs(*in.v0, *in.cw, parser.isSet("ignore-standard-volume"));
    if (!doc.Calibration().ComputeAdditionConcentrations(rows)) return Fail(op.last);
    return std::nullopt;
}

// The order of the steps matters: settings, standards, fit, saving, determination, limit. The
// report is composed and printed only after all of them succeeded, so a failure puts no partial
// report on stdout. The .cal file is written before the determination, however, and so can exist
// even though the command then fails.
int RunCalibrate(const QStringList& args) {
    QCommandLineParser parser;
    AddOptions(parser);
    if (const auto end = ParseCommandLine(parser, args)) return *end;
    if (!parser.positionalArguments().isEmpty())
        return UsageError(parser, "Unexpected argument: " + parser.positionalArguments().first());
    int code = kExitOk;
    const std::optional<Inputs> in = ReadInputs(parser, code);
    if (!in) return code;

    // Declared before the document that is given it, so that it is destroyed after the document.
    CalibrateOperator op;
    CQuorvelDoc doc(op);
    doc.Calibration().SetCalibrationSettings("", in->method, 0);
    doc.Calibration().SetThroughZeroChoice(in->throughZero);
    if (const auto end = GatherStandards(parser, *in, doc, op)) return *end;
    // Bound once and read again after later commands: the results and the file name seen through
    // it are those the document holds by then.
    const Calibration& cal = doc.Calibration().State();
    const int n = doc.Calibration().ApplyCalibrationData(cal.rows, cal.unit);
    // The comparison method counts the origin as a point, so one standard gives n = 2 and passes
    // here; the other methods need two standards.
    if (n < 2) return Fail(CalibrationMessage(CalibrationStatus::TooFewPoints));
    const CalibrationResults& r = cal.results;
    // Equal concentrations leave no line; its numbers are never printed as a result.
    if (!std::isfinite(r.a) || !std::isfinite(r.b))
        return Fail(CalibrationMessage(CalibrationStatus::DataError));
    // Saving waits until a line has been found, so standards that give none do not replace an
    // existing .cal file.
    if (parser.isSet("save-cal")) {
        op.savePath = parser.value("save-cal").toStdString();
        op.last.clear();
        doc.Calibration().SaveCalibration();
        if (!op.last.empty()) return Fail(op.last + ": " + cal.fileName);
    }

    std::optional<Determination> determination;
    std::vector<double> sampleHeights = in->sampleHeights;
    // Addition makes a determination in every run. Without --sample-height the heights of the used
    // rows serve as the sample and its additions, in row order. The other methods determine
    // something only when a height was given.
    if (in->method == calibration_method::StandardAddition) {
        if (sampleHeights.empty())
            for (const CalibrationRow& row : cal.rows)
                if (row.used != 0) sampleHeights.push_back(row.height);
        determination = doc.Calibration().DetermineHeights(sampleHeights);
    } else if (!sampleHeights.empty()) {
        determination = doc.Calibration().DetermineHeights(sampleHeights);
    }
    // Here the status decides about failure, and op.last only supplies the message the document
    // showed for it.
    if (determination && determination->status != CalibrationStatus::Ok) return Fail(op.last);
    std::optional<LimitResult> limit;
    if (in->blank) {
        // The model used is the one chosen by --through-zero, which was stored in the document
        // before the standards were gathered.
        limit = doc.Calibration().LimitFromBlank(*in->blank);
        if (limit->status != CalibrationStatus::Ok) return Fail(op.last);
    }
    const std::string out =
        in->json ? JsonReport(doc, determination, limit) : TextReport(doc, determination, limit);
    std::fputs(out.c_str(), stdout);
    return kExitOk;
}

// RunCalibrate is local to this file and has no other reference, so the command can be reached
// only through the address this object passes on when it is constructed.
const CliRegistration kCalibrate({"calibrate",
                                  "Calibration line, determination and limit from standards",
                                  &RunCalibrate});

}  // namespace

}  // namespace quorvel::cli
