// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-cli measure: one measurement through the document and the analyzer link, saved to a
// curve file without any window.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "analyzer/measurement_duration.h"
#include "analyzer/param_rules.h"
#include "analyzer/slot_names.h"
#include "cli/cli_command.h"
#include "document/cquorvel_doc.h"
#include "document/messages.h"
#include "files/param_file.h"
#include "transport/analyzer_settings.h"
#include "transport/qt_tcp_transport.h"

namespace quorvel::cli {
namespace {

// Answers the save question with yes and fills the save form once with the command line's
// file, name and comment; a second form (the first write failed) is cancelled.
class MeasureOperator : public ConsoleOperator {
  public:
    explicit MeasureOperator(MeasurementSave save)
        : ConsoleOperator(true), save_(std::move(save)) {}
    std::optional<MeasurementSave> ChooseMeasurementSave(const MeasurementSave&) override {
        ++forms_;
        if (forms_ > 1) return std::nullopt;
        return save_;
    }
    // The document keeps cancelled curves unsaved in its store; for the command that is a
    // failure.
    bool WriteFailed() const { return forms_ > 1; }

  private:
    MeasurementSave save_;
    int forms_ = 0;
};

// Progress on standard error instead of a graph; every point counts as drawn at once.
class ProgressView : public View {
  public:
    explicit ProgressView(CQuorvelDoc& doc) : doc_(doc) { clock_.start(); }
    void SetStatusText(const std::string& text) override {
        if (!text.empty() && text != lastStatus_) std::fprintf(stderr, "%s\n", text.c_str());
        lastStatus_ = text;
    }
    void RefreshMeasurementPoint(int curve, int point) override {
        ++points_;
        const MeasurementRun& run = doc_.Measurement().State().run;
        if (clock_.elapsed() >= 500 || points_ == 1) {
            clock_.restart();
            const Curve* c = run.CurveAt(curve);
            std::fprintf(stderr, "krzywa %d/%d, punkt %d/%d\n", curve + 1, run.CurveCount(),
                         point + 1, c != nullptr ? c->GetParam(slot::PointCount) : 0);
        }
        doc_.Measurement().MeasurementRepainted();
    }

  private:
    CQuorvelDoc& doc_;
    QElapsedTimer clock_;
    std::string lastStatus_;
    int points_ = 0;
};

// The ranges of the set's electrode, or an empty text when the set's range is one of them.
std::string RangeRefusal(const CurveParams& set) {
    const int e = set[slot::Electrode];
    const int range = set[slot::CurrentRange];
    if (ElectrodeHasRange(e, range)) return {};
    std::string text = "CurrentRange " + std::to_string(range) + " is not a range of electrode " +
                       std::to_string(e) + "; its ranges are:";
    for (int r = 0; r < RangeCountFor(e); ++r) {
        text +=
            (r == 0 ? " " : ", ") + std::to_string(r) + " (" + RangeName(UnitCodeFor(r, e)) + ")";
    }
    return text;
}

bool ApplySet(const QString& assignment, CurveParams& set, QString& error) {
    const int eq = assignment.indexOf('=');
    if (eq <= 0) {
        error = "--set expects SLOT=VALUE: " + assignment;
        return false;
    }
    const std::optional<int> s = SlotFromText(assignment.left(eq).trimmed().toStdString());
    const std::optional<int> value = ToInt(assignment.mid(eq + 1).trimmed());
    if (!s || !value) {
        error = "--set: unknown slot or value: " + assignment;
        return false;
    }
    set[*s] = *value;
    return true;
}

int RunMeasure(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription("Runs one measurement and saves its curves.");
    parser.addOptions({
        {"analyzer", "Analyzer address (default: the saved setting).", "HOST[:PORT]"},
        {"pulse", "Pulse techniques (the pulse parameter set)."},
        {"linear", "Linear sweep (the linear parameter set)."},
        {"params", "Pulse parameters from a .cfg file.", "FILE.cfg"},
        {"set", "Sets one slot of the chosen set (number or name); repeatable.", "SLOT=VALUE"},
        {"out", "Curve file to append the curves to.", "FILE.volt"},
        {"name", "Curve name (at most 12 characters).", "N"},
        {"comment", "Curve comment.", "C"},
        {"timeout",
         "Give up after this many seconds (default: the measurement's own length, half of it "
         "again and 10 s).",
         "S"},
    });
    if (const auto end = ParseCommandLine(parser, args)) return *end;
    if (parser.isSet("pulse") == parser.isSet("linear")) {
        return UsageError(parser, "Choose exactly one of --pulse and --linear.");
    }
    if (!parser.isSet("out")) return UsageError(parser, "--out is required.");
    if (parser.isSet("params") && !parser.isSet("pulse")) {
        return UsageError(parser, "--params goes with --pulse.");
    }
    AnalyzerAddress address = LoadAnalyzerAddress();
    if (parser.isSet("analyzer")) {
        const auto parsed = ParseAnalyzerAddress(parser.value("analyzer").toStdString());
        if (!parsed) return UsageError(parser, "Bad --analyzer address.");
        address = *parsed;
    }

    MeasureOperator op({parser.value("out").toStdString(), parser.value("name").toStdString(),
                        parser.value("comment").toStdString()});
    // The socket outlives the document, whose link holds on to it.
    QtTcpTransport transport;
    CQuorvelDoc doc(op);
    ProgressView view(doc);
    doc.AddView(&view);
    doc.Measurement().SetAnalyzerTransport(&transport);
    doc.Measurement().SetAnalyzerAddress(address.host, address.port);

    const bool linear = parser.isSet("linear");
    if (linear) {
        doc.Measurement().OpenLinearParams();
    } else {
        doc.Measurement().OpenPulseParams();
    }
    MeasurementSettings settings = doc.Measurement().Settings();
    if (parser.isSet("params")) {
        int16_t marker = 0;
        const std::string path = parser.value("params").toStdString();
        if (ReadParamFile(path, marker, settings.pulse) != ParamFileStatus::Ok) {
            std::fprintf(stderr, "Cannot read the parameter file %s\n", path.c_str());
            return kExitFailure;
        }
    }
    CurveParams& set = linear ? settings.linear : settings.pulse;
    for (const QString& assignment : parser.values("set")) {
        QString error;
        if (!ApplySet(assignment, set, error)) return UsageError(parser, error);
    }
    doc.Measurement().SetMeasurementParams(settings);

    // A range the electrode does not have would be measured and saved as zero currents.
    if (const std::string refusal = RangeRefusal(set); !refusal.empty()) {
        std::fprintf(stderr, "%s\n", refusal.c_str());
        return kExitFailure;
    }
    std::optional<int64_t> timeoutMs;
    if (parser.isSet("timeout")) {
        const std::optional<int> seconds = ToInt(parser.value("timeout"));
        if (!seconds || *seconds <= 0) return UsageError(parser, "--timeout expects seconds > 0.");
        timeoutMs = int64_t{*seconds} * 1000;
    }

    int status = kExitFailure;
    if (doc.Measurement().StartMeasurement()) {
        if (!timeoutMs) {
            // Without a bound a silent analyzer would keep the command waiting for ever.
            std::vector<const Curve*> curves;
            const MeasurementRun& run = doc.Measurement().State().run;
            for (int k = 0; k < run.CurveCount(); ++k) curves.push_back(run.CurveAt(k));
            timeoutMs = MeasurementBoundMs(curves);
        }
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        QTimer poll;
        bool timedOut = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const MeasurementState& m = doc.Measurement().State();
            if (!m.run.IsRunning() && !m.finishing) loop.quit();
            if (!m.link->IsConnected() && m.run.IsRunning()) {
                std::fprintf(stderr, "%s\n", kDisconnected);
                loop.quit();
            }
            if (clock.elapsed() > *timeoutMs) {
                timedOut = true;
                loop.quit();
            }
        });
        poll.start(20);
        loop.exec();
        if (timedOut && doc.Measurement().IsMeasuring()) {
            std::fprintf(stderr,
                         "No end of the measurement from the analyzer within %lld s; stopping "
                         "it, nothing saved.\n",
                         static_cast<long long>(*timeoutMs / 1000));
            doc.Measurement().StopMeasurement();
        } else if (op.WriteFailed()) {
            std::fprintf(stderr, "The curves could not be written to %s; nothing saved.\n",
                         parser.value("out").toUtf8().constData());
        } else if (doc.Store().Count() > 0) {
            std::fprintf(stderr, "%d curve(s) saved to %s\n", doc.Store().Count(),
                         doc.Store().At(0)->GetFileName().c_str());
            status = kExitOk;
        }
    }
    return status;
}

const CliRegistration kMeasure({"measure", "Run one measurement and save its curves", &RunMeasure});

}  // namespace
}  // namespace quorvel::cli
