// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-cli measure: one measurement through the document and the analyzer link, saved to a
// curve file without any window.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "analyzer/measurement_duration.h"
#include "analyzer/param_rules.h"
#include "analyzer/slot_names.h"
#include "cli/cli_command.h"
#include "cli/option_values.h"
#include "document/cquorvel_doc.h"
#include "document/messages.h"
#include "files/file_io.h"
#include "files/measurement_journal.h"
#include "files/param_file.h"
#include "processing/averaging.h"
#include "transport/analyzer_settings.h"
#include "transport/qt_tcp_transport.h"

namespace quorvel::cli {
namespace {

// The status of a measurement that ended without its end frame, its measured points saved.
constexpr int kExitIncomplete = 3;

// A file name not yet taken in folder for curves that could not go where they were asked to.
std::string RescueFile(const std::string& folder) {
    const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    for (int n = 0;; ++n) {
        const std::string path = folder + "/quorvel-ratunek-" + std::to_string(stamp) +
                                 (n > 0 ? "-" + std::to_string(n) : "") + ".volt";
        if (!FileExists(path)) return path;
    }
}

// Answers the save question with yes and fills the save form with the command line's file,
// name and comment. When writing there fails, the form is filled again with a new file beside
// it, then with one in the user's data folder; only when those fail too is it cancelled.
class MeasureOperator : public ConsoleOperator {
  public:
    MeasureOperator(MeasurementSave save, std::string dataFolder)
        : ConsoleOperator(true), save_(std::move(save)), dataFolder_(std::move(dataFolder)) {}
    std::optional<MeasurementSave> ChooseMeasurementSave(const MeasurementSave&) override {
        ++forms_;
        MeasurementSave form = save_;
        if (forms_ == 2) {
            const std::filesystem::path target(save_.path);
            const std::string folder =
                target.has_parent_path() ? target.parent_path().string() : std::string(".");
            form.path = RescueFile(folder);
        } else if (forms_ == 3 && !dataFolder_.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(dataFolder_, ec);
            form.path = RescueFile(dataFolder_);
        } else if (forms_ > 1) {
            return std::nullopt;
        }
        return form;
    }
    // The first file asked for could not be written.
    bool WriteFailed() const { return forms_ > 1; }

  private:
    MeasurementSave save_;
    std::string dataFolder_;
    int forms_ = 0;
};

int PointsIn(const CurveStore& store) {
    int points = 0;
    for (int k = 0; k < store.Count(); ++k) points += store.At(k)->GetCount();
    return points;
}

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

// Sets one slot from SLOT=VALUE after the checks of the parameter dialogs: a slot they set
// takes only what they offer, so that nothing is sent that the dialogs would have refused.
bool ApplySet(const QString& assignment, int fam, CurveParams& set, QString& error) {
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
    if (const std::optional<ParamRange> rule = SlotRuleFor(fam, *s);
        rule && !rule->Contains(*value)) {
        error = "--set " + assignment + ": " + QString::fromStdString(RangeMessage(*rule));
        return false;
    }
    set[*s] = *value;
    return true;
}

// Reports where the curves went and gives the exit status.
int MeasureOutcome(CQuorvelDoc& doc, const MeasureOperator& op, const std::string& out) {
    const CurveStore& store = doc.Store();
    const bool complete = doc.Measurement().LastMeasurementComplete();
    const bool saved = store.Count() > 0 && store.At(0)->GetFileName() != kNotSavedFileName;
    if (!saved) {
        std::fprintf(stderr, "%s; nothing saved.\n",
                     store.Count() > 0 ? "The curves could not be written to any file"
                     : complete        ? "The measurement gave no curve"
                                       : "The measurement is incomplete and measured no point");
        return kExitFailure;
    }
    const std::string& file = store.At(0)->GetFileName();
    if (op.WriteFailed())
        std::fprintf(stderr, "The curves could not be written to %s; they were saved to %s.\n",
                     out.c_str(), file.c_str());
    if (!complete) {
        std::fprintf(stderr,
                     "The measurement is incomplete: %d point(s) of %d curve(s) saved to %s\n",
                     PointsIn(store), store.Count(), file.c_str());
        return kExitIncomplete;
    }
    std::fprintf(stderr, "%d curve(s) saved to %s\n", store.Count(), file.c_str());
    return op.WriteFailed() ? kExitFailure : kExitOk;
}

// The dialogs' check that joins two fields: a pulse sweep (Ep != Ek) needs a step.
std::string CrossFieldRefusal(const CurveParams& set, int fam) {
    if (fam == family::Pulse && set[slot::StartPotential] != set[slot::EndPotential] &&
        set[slot::StepOrRate] == 0) {
        return "--set StepOrRate: " + RangeMessage(PulseStepRange(true));
    }
    return {};
}

int RunMeasure(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Runs one measurement and saves its curves.\n"
        "Exit status: 0 saved to --out; 3 the measurement ended without its end (closed, "
        "silent or timed out analyzer) and the points measured were saved; 1 failure (when "
        "--out cannot be written the curves go to a new file beside it or in the user's data "
        "folder, named in the message); 2 usage error.");
    parser.addOptions({
        {"analyzer", "Analyzer address (default: the saved setting).", "HOST[:PORT]"},
        {"pulse", "Pulse techniques (the pulse parameter set)."},
        {"linear", "Linear sweep (the linear parameter set)."},
        {"params", "Pulse parameters from a .cfg file.", "FILE.cfg"},
        {"set",
         "Sets one slot of the chosen set (number or name), within the ranges of the parameter "
         "dialogs; repeatable.",
         "SLOT=VALUE"},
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

    const std::string dataFolder =
        UserDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    MeasureOperator op({parser.value("out").toStdString(), parser.value("name").toStdString(),
                        parser.value("comment").toStdString()},
                       dataFolder);
    // The socket outlives the document, whose link holds on to it.
    QtTcpTransport transport;
    CQuorvelDoc doc(op);
    ProgressView view(doc);
    doc.AddView(&view);
    doc.Measurement().SetAnalyzerTransport(&transport);
    doc.Measurement().SetAnalyzerAddress(address.host, address.port);
    doc.Measurement().SetDataFolder(dataFolder);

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
    const int fam = linear ? family::Linear : family::Pulse;
    for (const QString& assignment : parser.values("set")) {
        QString error;
        if (!ApplySet(assignment, fam, set, error)) return UsageError(parser, error);
    }
    if (const std::string refusal = CrossFieldRefusal(set, fam); !refusal.empty())
        return UsageError(parser, QString::fromStdString(refusal));
    doc.Measurement().SetMeasurementParams(settings);

    // A range the electrode does not have would be measured and saved as zero currents.
    if (const std::string refusal = RangeRefusal(set); !refusal.empty()) {
        std::fprintf(stderr, "%s\n", refusal.c_str());
        return kExitFailure;
    }
    std::optional<int64_t> timeoutMs;
    if (parser.isSet("timeout")) {
        const std::optional<int> seconds = ToInt(parser.value("timeout"), 1, kMaxTimeoutS);
        if (!seconds) {
            return UsageError(
                parser, QString("--timeout expects whole seconds from 1 to %1.").arg(kMaxTimeoutS));
        }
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
            // Points that came just before a silence reach the journal all the same.
            doc.Measurement().FlushJournalIfDue();
            const MeasurementState& m = doc.Measurement().State();
            if (!m.run.IsRunning() && !m.finishing) loop.quit();
            if (!m.link->IsConnected() && m.run.IsRunning())
                doc.Measurement().AbandonMeasurement("");
            if (clock.elapsed() > *timeoutMs) {
                timedOut = true;
                loop.quit();
            }
        });
        poll.start(20);
        loop.exec();
        if (timedOut && doc.Measurement().IsMeasuring()) {
            std::fprintf(stderr, "No end of the measurement from the analyzer within %lld s.\n",
                         static_cast<long long>(*timeoutMs / 1000));
            doc.Measurement().AbandonMeasurement("");
        }
        status = MeasureOutcome(doc, op, parser.value("out").toStdString());
    }
    return status;
}

const CliRegistration kMeasure({"measure", "Run one measurement and save its curves", &RunMeasure});

}  // namespace
}  // namespace quorvel::cli
