// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-cli info, dump, export and demo: the curve files through the document's commands.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "core/curve_params.h"
#include "document/cquorvel_doc.h"
#include "document/doc_interchange.h"
#include "files/curve_file_loader.h"

namespace quorvel::cli {

namespace {

const char* TechniqueName(int code) {
    static const char* const kNames[] = {"schodkowa", "NP", "DP", "SQW", "LSV"};
    return code >= 0 && code < static_cast<int>(std::size(kNames)) ? kNames[code] : "?";
}

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Parses "COMMAND FILE [options]" and loads every curve of FILE into the document.
// Gives the exit status to end with, or nothing when the command goes on.
std::optional<int> LoadFileArgument(QCommandLineParser& parser, const QStringList& args,
                                    CQuorvelDoc& doc, ConsoleOperator& op) {
    parser.addPositionalArgument("FILE", "A .volt or legacy .vol curve file.");
    if (const auto end = ParseCommandLine(parser, args)) return end;
    if (parser.positionalArguments().size() != 1)
        return UsageError(parser, "Exactly one FILE is needed.");
    const std::string path = parser.positionalArguments().at(0).toStdString();
    if (CurveFileKindOf(path) == CurveFileKind::Other)
        return UsageError(parser, "FILE must end in .volt or .vol.");
    doc.LoadAllFromFile(path);
    if (op.MessageCount() > 0) return kExitFailure;
    return std::nullopt;
}

int RunInfo(const QStringList& args) {
    ConsoleOperator op;
    CQuorvelDoc doc(op);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Lists the curves of a curve file, one line per curve: "
        "index, name, points, technique, file.");
    if (const auto end = LoadFileArgument(parser, args, doc, op)) return *end;
    for (int k = 0; k < doc.Store().Count(); ++k) {
        const Curve& curve = *doc.Store().At(k);
        std::printf("%d\t%s\t%d\t%s\t%s\n", k, curve.GetName().c_str(), curve.GetCount(),
                    TechniqueName(curve.GetParam(slot::Technique)), curve.GetFileName().c_str());
    }
    return kExitOk;
}

QJsonValue JsonValue(double v) {
    return std::isfinite(v) ? QJsonValue(v) : QJsonValue();
}

QJsonObject CurveJson(const Curve& curve) {
    QJsonArray params;
    for (int s = 0; s < kSlotCount; ++s) params.append(curve.GetParam(s));
    QJsonArray points;
    for (int k = 0; k < curve.GetCount(); ++k)
        points.append(QJsonArray{JsonValue(curve.GetTime(k)), JsonValue(curve.GetPotential(k)),
                                 JsonValue(curve.GetCurrent(k))});
    QJsonArray raw;
    for (const float sample : curve.CopyRaw()) raw.append(JsonValue(sample));
    return QJsonObject{{"name", FromUtf8(curve.GetName())},
                       {"comment", FromUtf8(curve.GetComment())},
                       {"fileName", FromUtf8(curve.GetFileName())},
                       {"params", params},
                       {"points", points},
                       {"raw", raw}};
}

int RunDump(const QStringList& args) {
    ConsoleOperator op;
    CQuorvelDoc doc(op);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Writes every curve of a curve file as JSON: name, comment, fileName, the 64 slots as "
        "params, points as [time ms, potential mV, current µA] and the raw 1 ms samples.");
    parser.addOption({"json", "JSON output (the only format)."});
    if (const auto end = LoadFileArgument(parser, args, doc, op)) return *end;
    QJsonArray curves;
    for (int k = 0; k < doc.Store().Count(); ++k) curves.append(CurveJson(*doc.Store().At(k)));
    const QByteArray json = QJsonDocument(QJsonObject{{"curves", curves}}).toJson();
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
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
    doc.SaveAs(out, csv ? SaveFormat::Csv : SaveFormat::Text);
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
    if (doc.AppendCurves(out, list, AppendMode::Replace) != append_code::Ok) return kExitFailure;
    std::printf("%s: %d curves\n", out.c_str(), int(list.size()));
    return kExitOk;
}

const CliRegistration kInfo({"info", "List the curves of a .volt or .vol file", RunInfo});
const CliRegistration kDump({"dump", "Write every curve of a curve file as JSON", RunDump});
const CliRegistration kExport({"export", "Export the curves of a file as CSV or text", RunExport});
const CliRegistration kDemo({"demo", "Write a small demo .volt file", RunDemo});

}  // namespace

}  // namespace quorvel::cli
