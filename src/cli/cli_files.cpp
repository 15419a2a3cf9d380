// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-cli info, dump, export and demo: the curve files through the document's commands.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/option_values.h"
#include "core/curve_params.h"
#include "document/cquorvel_doc.h"
#include "document/doc_interchange.h"
#include "files/curve_file_listing.h"
#include "files/curve_file_loader.h"

namespace quorvel::cli {

namespace {

const char* TechniqueName(int code) {
    static const char* const kNames[] = {"schodkowa", "NP", "DP", "SQW", "LSV"};
    return code >= 0 && code < static_cast<int>(std::size(kNames)) ? kNames[code] : "?";
}

// Parses "COMMAND FILE [options]" into path. Gives the exit status to end with, or nothing
// when the command goes on.
std::optional<int> ParseFileArgument(QCommandLineParser& parser, const QStringList& args,
                                     std::string& path) {
    parser.addPositionalArgument("FILE", "A .volt or legacy .vol curve file.");
    if (const auto end = ParseCommandLine(parser, args)) return end;
    if (parser.positionalArguments().size() != 1)
        return UsageError(parser, "Exactly one FILE is needed.");
    path = parser.positionalArguments().at(0).toStdString();
    if (CurveFileKindOf(path) == CurveFileKind::Other)
        return UsageError(parser, "FILE must end in .volt or .vol.");
    return std::nullopt;
}

// Parses "COMMAND FILE [options]" and loads every curve of FILE into the document.
// Gives the exit status to end with, or nothing when the command goes on.
std::optional<int> LoadFileArgument(QCommandLineParser& parser, const QStringList& args,
                                    CQuorvelDoc& doc, ConsoleOperator& op) {
    std::string path;
    if (const auto end = ParseFileArgument(parser, args, path)) return end;
    doc.Files().LoadAllFromFile(path);
    if (op.MessageCount() > 0) return kExitFailure;
    return std::nullopt;
}

void PrintInfoLine(int k, const std::string& name, int points, int techniqueCode,
                   const std::string& fileName) {
    std::printf("%d\t%s\t%d\t%s\t%s\n", k, TerminalSafe(name).c_str(), points,
                TechniqueName(techniqueCode), TerminalSafe(fileName).c_str());
}

// Lists a sound .volt file from its record headers alone; false when the file needs the full
// read (a legacy file, no curves, a damaged or unknown record), whose messages then apply.
bool ListFromHeaders(const std::string& path) {
    if (CurveFileKindOf(path) != CurveFileKind::Volt) return false;
    const std::optional<VoltListing> listing = ListVoltFile(path);
    if (!listing || !listing->sound || listing->index.fileCurveCount <= 0) return false;
    const std::string fileName = CurveFilePath(path);
    for (size_t k = 0; k < listing->headers.size(); ++k) {
        const CurveHeader& header = listing->headers[k];
        PrintInfoLine(static_cast<int>(k), header.name, header.pointCount,
                      header.params[slot::Technique], fileName);
    }
    return true;
}

int RunInfo(const QStringList& args) {
    ConsoleOperator op;
    CQuorvelDoc doc(op);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Lists the curves of a curve file, one line per curve: "
        "index, name, points, technique, file.");
    std::string path;
    if (const auto end = ParseFileArgument(parser, args, path)) return *end;
    if (ListFromHeaders(path)) return kExitOk;
    doc.Files().LoadAllFromFile(path);
    if (op.MessageCount() > 0) return kExitFailure;
    for (int k = 0; k < doc.Store().Count(); ++k) {
        const Curve& curve = *doc.Store().At(k);
        PrintInfoLine(k, curve.GetName(), curve.GetCount(), curve.GetParam(slot::Technique),
                      curve.GetFileName());
    }
    return kExitOk;
}

// Appends the JSON number of value, as JsonNumber writes it, without a string per number.
void AppendNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buf[32];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, result.ptr);
}

// One curve as a JSON object, keys in alphabetical order as before, into out (which is
// cleared first and keeps its capacity, so a dump allocates for its longest curve only).
void CurveJson(const Curve& curve, std::string& out) {
    out.clear();
    out += "        {\"comment\": ";
    out += JsonString(curve.GetComment());
    out += ", \"fileName\": ";
    out += JsonString(curve.GetFileName());
    out += ", \"name\": ";
    out += JsonString(curve.GetName());
    out += ",\n         \"params\": [";
    for (int s = 0; s < kSlotCount; ++s) {
        if (s > 0) out += ',';
        out += std::to_string(curve.GetParam(s));
    }
    out += "],\n         \"points\": [";
    for (int k = 0; k < curve.GetCount(); ++k) {
        out += k > 0 ? ",[" : "[";
        AppendNumber(out, curve.GetTime(k));
        out += ',';
        AppendNumber(out, curve.GetPotential(k));
        out += ',';
        AppendNumber(out, curve.GetCurrent(k));
        out += ']';
    }
    out += "],\n         \"raw\": [";
    for (int k = 0; k < curve.GetRawCount(); ++k) {
        if (k > 0) out += ',';
        AppendNumber(out, static_cast<double>(curve.GetRaw(k)));
    }
    out += "]}";
}

bool Write(const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

int RunDump(const QStringList& args) {
    ConsoleOperator op;
    CQuorvelDoc doc(op);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Writes every curve of a curve file as JSON: name, comment, fileName, the 64 slots as "
        "params, points as [time ms, potential mV, current µA] and the raw 1 ms samples.");
    parser.addOption({"json", "JSON output (the only format)."});
    std::string path;
    if (const auto end = ParseFileArgument(parser, args, path)) return *end;
    // Written curve by curve: the output of a large archive is many times the file, and only
    // the text of one curve is held at a time.
    std::string text;
    bool first = true;
    bool ok = true;
    const auto dumpCurve = [&](const Curve& curve) {
        CurveJson(curve, text);
        ok = ok && (first || Write(",\n")) && Write(text);
        first = false;
        return ok;
    };
    // A sound .volt file is read record by record, so memory holds one curve; anything else
    // is read whole by the document, which reports what is wrong with it.
    const std::optional<VoltListing> listing =
        CurveFileKindOf(path) == CurveFileKind::Volt ? ListVoltFile(path) : std::nullopt;
    if (listing && listing->sound && listing->index.fileCurveCount > 0) {
        ok = Write("{\n    \"curves\": [\n");
        if (!ForEachVoltCurve(path, *listing, CurveFilePath(path), dumpCurve) && ok)
            return Fail("The curve file changed while it was read.");
    } else {
        doc.Files().LoadAllFromFile(path);
        if (op.MessageCount() > 0) return kExitFailure;
        ok = Write("{\n    \"curves\": [\n");
        for (int k = 0; k < doc.Store().Count(); ++k) dumpCurve(*doc.Store().At(k));
    }
    ok = ok && Write(first ? "" : "\n") && Write("    ]\n}\n") && std::fflush(stdout) == 0;
    if (!ok) return Fail("The JSON output could not be written.");
    return kExitOk;
}

int RunExport(const QStringList& args) {
    ConsoleOperator op;
    CQuorvelDoc doc(op);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Exports every curve of a curve file as CSV (rows, CR LF) or as column text (LF). OUT "
        "gets .csv or .txt added unless it ends with it.");
    parser.addOption({"csv", "Write CSV to OUT.", "OUT"});
    parser.addOption({"txt", "Write column text to OUT.", "OUT"});
    parser.addOption(
        {"x", "X values of the CSV: potential (default) or time.", "AXIS", "potential"});
    parser.addOption({"datapackage",
                      "Write an open data package to DIR: one CSV per curve (time / ms, "
                      "potential / mV, current / µA) and datapackage.json.",
                      "DIR"});
    if (const auto end = LoadFileArgument(parser, args, doc, op)) return *end;
    if (parser.isSet("datapackage")) {
        if (parser.isSet("csv") || parser.isSet("txt"))
            return UsageError(parser, "--datapackage DIR goes without --csv and --txt.");
        if (doc.Store().Count() == 0) return Fail("The file holds no curves.");
        doc.ActivateAll();
        DocInterchange interchange(doc);
        return interchange.ExportDataPackage(parser.value("datapackage").toStdString())
                   ? kExitOk
                   : kExitFailure;
    }
    if (parser.isSet("csv") == parser.isSet("txt"))
        return UsageError(parser, "Give exactly one of --csv OUT and --txt OUT.");
    const int axis = Choice(parser.value("x"), {{"potential", 0}, {"time", 1}});
    if (axis < 0) return UsageError(parser, "--x takes potential or time.");
    if (doc.Store().Count() == 0) return Fail("The file holds no curves.");
    doc.ActivateAll();
    doc.SetAxisMode(axis);
    const bool csv = parser.isSet("csv");
    const std::string out = parser.value(csv ? "csv" : "txt").toStdString();
    doc.Files().SaveAs(out, csv ? SaveFormat::Csv : SaveFormat::Text);
    return op.MessageCount() > 0 ? kExitFailure : kExitOk;
}

// The slots both demo techniques share: a sweep from -900 to -200 mV on 18 December 2026.
CurveParams DemoParams(int technique, int electrode, int currentRange, int stepOrRate, int points,
                       int hour) {
    CurveParams p{};
    p[slot::Technique] = technique;
    p[slot::CurrentRange] = currentRange;
    p[slot::MeasurementMode] = 1;
    p[slot::Electrode] = electrode;
    p[slot::StartPotential] = -900;
    p[slot::EndPotential] = -200;
    p[slot::StepOrRate] = stepOrRate;
    p[slot::PointCount] = points;
    p[slot::Day] = 18;
    p[slot::Month] = 12;
    p[slot::Year] = 2026;
    p[slot::Hour] = hour;
    return p;
}

// A differential-pulse curve of a sample with cadmium and lead peaks on a sloping baseline;
// `added` standard additions raise both peaks. The ripple is deterministic.
std::unique_ptr<Curve> DemoDpCurve(int added) {
    constexpr int kPoints = 141;
    auto curve = std::make_unique<Curve>(kPoints);
    // Current range 4 is 10 µA.
    CurveParams p = DemoParams(technique::DifferentialPulse, electrode::Cgmde, 4, 5, kPoints, 10);
    p[slot::Cell] = 1;
    p[slot::Averaging] = 1;
    p[slot::PulseAmplitude] = 50;
    p[slot::PulseTime] = 20;
    p[slot::WaitTime] = 20;
    p[slot::StirTime] = 30;
    p[slot::Minute] = 15 + 4 * added;
    p[slot::Second] = 0;
    p[slot::XRangeStart] = -900;
    p[slot::XRangeEnd] = -200;
    curve->SetParams(p);
    curve->SetName(added == 0 ? "próbka" : "dodatek " + std::to_string(added));
    curve->SetComment(added == 0
                          ? "Woda rzeczna, bufor octanowy pH 4,6"
                          : "Dodatek wzorca Cd i Pb: " + std::to_string(added * 10) + " µg/l");
    for (int k = 0; k < kPoints; ++k) {
        const double e = -900.0 + 5.0 * k;
        const auto peak = [e](double at, double height, double width) {
            return height * std::exp(-0.5 * std::pow((e - at) / width, 2));
        };
        const double baseline = 0.12 + 0.0004 * (e + 900.0);
        const double ripple = 0.004 * std::sin(0.9 * k + added);
        const double current = baseline + peak(-600, 0.55 + 0.5 * added, 22) +
                               peak(-420, 0.85 + 0.6 * added, 25) + ripple;
        curve->AddPoint(80.0 * k, e, current);
    }
    return curve;
}

// A linear sweep of the same sample, forward and return branch.
std::vector<std::unique_ptr<Curve>> DemoLinearPair() {
    std::vector<std::unique_ptr<Curve>> pair;
    for (int branch = 0; branch < 2; ++branch) {
        constexpr int kPoints = 1400;  // 0.5 mV every 5 ms
        auto curve = std::make_unique<Curve>(kPoints);
        // Current range 3 is 100 µA, rate code 7 is 100 mV/s.
        CurveParams p =
            DemoParams(technique::LinearSweep, electrode::Stationary, 3, 7, kPoints, 11);
        p[slot::SweepMode] = 1;
        curve->SetParams(p);
        curve->SetName(branch == 0 ? "LSV" : "rLSV");
        curve->SetComment("Woltamperometria liniowa, 100 mV/s");
        for (int k = 0; k < kPoints; ++k) {
            const double e = branch == 0 ? -900.0 + 0.5 * k : -200.0 - 0.5 * k;
            const double wave = 4.0 / (1.0 + std::exp(-(e + 450.0) / 18.0));
            const double sign = branch == 0 ? 1.0 : -0.8;
            curve->AddPoint(5.0 * (k + branch * kPoints), e, sign * wave + 0.3);
        }
        pair.push_back(std::move(curve));
    }
    return pair;
}

int RunDemo(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Writes a small demo curve file: a sample with two standard additions measured by "
        "differential pulse, and a cyclic linear sweep. An existing file is replaced.");
    parser.addPositionalArgument("OUT", "The .volt file to write.");
    if (const auto end = ParseCommandLine(parser, args)) return *end;
    if (parser.positionalArguments().size() != 1)
        return UsageError(parser, "Exactly one OUT file is needed.");
    ConsoleOperator op;
    CQuorvelDoc doc(op);
    std::vector<std::unique_ptr<Curve>> curves;
    for (int added = 0; added < 3; ++added) curves.push_back(DemoDpCurve(added));
    for (auto& curve : DemoLinearPair()) curves.push_back(std::move(curve));
    std::vector<Curve*> list;
    for (auto& curve : curves) list.push_back(curve.get());
    const std::string out = parser.positionalArguments().at(0).toStdString();
    if (doc.Files().AppendCurves(out, list, AppendMode::Replace) != append_code::Ok)
        return kExitFailure;
    std::printf("%s: %d curves\n", out.c_str(), int(list.size()));
    return kExitOk;
}

const CliRegistration kInfo({"info", "List the curves of a .volt or .vol file", RunInfo});
const CliRegistration kDump({"dump", "Write every curve of a curve file as JSON", RunDump});
const CliRegistration kExport({"export", "Export the curves of a file as CSV or text", RunExport});
const CliRegistration kDemo({"demo", "Write a small demo .volt file", RunDemo});

}  // namespace

}  // namespace quorvel::cli
