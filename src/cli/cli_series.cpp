// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-cli series: a whole series program run headless, or only checked.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/option_values.h"
#include "core/ascii_text.h"
#include "document/cquorvel_doc.h"
#include "document/doc_series.h"
#include "document/messages.h"
#include "transport/analyzer_settings.h"
#include "transport/qt_tcp_transport.h"

namespace quorvel::cli {
namespace {

// Keeps the messages for the check's report besides printing them; the waits for the user are
// answered on the terminal or skipped.
class SeriesOperator : public ConsoleOperator {
  public:
    SeriesOperator(bool quiet, bool noWait) : quiet_(quiet), noWait_(noWait) {}
    void ShowMessage(const std::string& text, const std::string& caption = "") override {
        messages.push_back(text);
        if (!quiet_) ConsoleOperator::ShowMessage(text, caption);
    }
    void ConfirmLater(const std::string& text, std::function<void()> done) override {
        if (noWait_) {
            std::fprintf(stderr, "%s (pominięte)\n", text.c_str());
        } else {
            // Nothing runs while the series waits for the operator, so reading the terminal
            // here holds up nothing.
            std::fprintf(stderr, "%s - Enter kontynuuje\n", text.c_str());
            std::string line;
            std::getline(std::cin, line);
        }
        done();
    }
    std::vector<std::string> messages;

  private:
    bool quiet_;
    bool noWait_;
};

// The end tone marks a series that ran to its end.
class EndMark : public Sound {
  public:
    void Tone(int, int) override { ended = true; }
    void PlayFile(const std::string&, int) override {}
    bool ended = false;
};

class QuietView : public View {
  public:
    explicit QuietView(CQuorvelDoc& doc) : doc_(doc) {}
    void SetStatusText(const std::string& text) override {
        if (!text.empty() && text != last_) std::fprintf(stderr, "%s\n", text.c_str());
        last_ = text;
    }
    void RefreshMeasurementPoint(int, int) override { doc_.Measurement().MeasurementRepainted(); }

  private:
    CQuorvelDoc& doc_;
    std::string last_;
};

std::string EntryJson(const SeriesEntry& e, int index) {
    std::string out = "{\"index\": " + std::to_string(index) +
                      ", \"measured\": " + (index > 0 ? "true" : "false") + ", \"slots\": [";
    for (size_t s = 0; s < e.values.size(); ++s)
        out += (s ? ", " : "") + std::to_string(e.values[s]);
    out += "], \"repetitions\": " + std::to_string(e.repetitions) +
           ", \"repetitionDelay\": " + std::to_string(e.repetitionDelay) +
           ", \"firstDelay\": " + std::to_string(e.firstDelay) +
           ", \"waitForUser\": " + (e.waitForUser ? "true" : "false") +
           ", \"file\": " + JsonString(e.fileName) + ", \"saveFile\": " +
           JsonString(e.fileName.empty() ? "" : WithExtension(e.fileName, ".volt")) +
           ", \"name\": " + JsonString(e.curveName) + ", \"comment\": " + JsonString(e.comment) +
           ", \"measurementName\": " + JsonString(e.measurementName) + ", \"potentialProgram\": [";
    for (size_t i = 0; i < e.potentialProgram.size(); ++i)
        out += (i ? ", " : "") + std::to_string(e.potentialProgram[i]);
    return out + "]}";
}

int Check(const std::string& path, bool json) {
    SeriesOperator op(json, true);
    CQuorvelDoc doc(op);
    const bool ok = doc.Series().Load(path);
    const std::vector<SeriesEntry>& entries = doc.Series().State().program.entries;
    if (json) {
        std::string out = "{\"ok\": " + std::string(ok ? "true" : "false") + ", \"messages\": [";
        for (size_t i = 0; i < op.messages.size(); ++i)
            out += (i ? ", " : "") + JsonString(op.messages[i]);
        out += "], \"entries\": [";
        for (size_t i = 0; i < entries.size(); ++i)
            out += (i ? ",\n  " : "\n  ") + EntryJson(entries[i], static_cast<int>(i));
        std::printf("%s]}\n", (out + (entries.empty() ? "" : "\n")).c_str());
    } else {
        for (size_t i = 1; i < entries.size(); ++i) {
            const SeriesEntry& e = entries[i];
            std::printf("%zu: x%d, %d s / %d s%s, %s \"%s\", %zu wartości programu\n", i,
                        e.repetitions, e.firstDelay, e.repetitionDelay,
                        e.waitForUser ? ", czeka" : "", e.fileName.c_str(), e.curveName.c_str(),
                        e.potentialProgram.size());
        }
    }
    return ok ? kExitOk : kExitFailure;
}

int Run(const std::string& path, const AnalyzerAddress& address, bool noWait, int timeoutS) {
    SeriesOperator op(false, noWait);
    EndMark end;
    QtTcpTransport transport;
    CQuorvelDoc doc(op);
    QuietView view(doc);
    doc.AddView(&view);
    doc.Measurement().SetAnalyzerTransport(&transport);
    doc.Measurement().SetAnalyzerAddress(address.host, address.port);
    DocSeries& series = doc.Series();
    series.SetPlatform(nullptr, &end);
    if (!series.Load(path)) return kExitFailure;

    // The document's own scheduler follows the wall clock, advanced from the event loop.
    ManualScheduler& timers = series.Idle();
    QElapsedTimer clock;
    clock.start();
    int64_t advanced = 0;
    int reported = 0;
    bool timedOut = false;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        timers.AdvanceBy(clock.elapsed() - advanced);
        advanced = clock.elapsed();
        const CurveStore& store = doc.Store();
        for (; reported < store.Count(); ++reported) {
            const Curve* c = store.At(reported);
            std::printf("%d: %s \"%s\" -> %s\n", reported + 1, c->GetName().c_str(),
                        c->GetComment().c_str(), c->GetFileName().c_str());
            std::fflush(stdout);
        }
        const MeasurementState& m = doc.Measurement().State();
        if (!series.IsActive() && !m.run.IsRunning() && !m.finishing) loop.quit();
        if (!m.link->IsConnected() && m.run.IsRunning()) {
            std::fprintf(stderr, "%s\n", kDisconnected);
            loop.quit();
        }
        if (timeoutS > 0 && clock.elapsed() > int64_t{timeoutS} * 1000) {
            timedOut = true;
            loop.quit();
        }
    });
    poll.start(20);
    doc.Measurement().StartMeasurement();
    loop.exec();
    if (timedOut) std::fprintf(stderr, "Timed out; stopping the series.\n");
    if (series.IsActive() || doc.Measurement().IsMeasuring()) doc.Measurement().StopMeasurement();
    series.SetPlatform(nullptr, nullptr);
    doc.Measurement().SetAnalyzerTransport(nullptr);
    return end.ended ? kExitOk : kExitFailure;
}

int RunSeries(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Runs a series program (one line per measured curve), or checks it with --check.");
    parser.addPositionalArgument("program", "Series program file.", "PROGRAM.qvcfg");
    parser.addOptions({
        {"check", "Only read the file and show what it holds."},
        {"json", "With --check: the entries and messages as JSON."},
        {"analyzer", "Analyzer address (default: the saved setting).", "HOST[:PORT]"},
        {"no-wait", "Skip the waits for the user instead of asking on the terminal."},
        {"timeout", "Stop the series after this many seconds (default: no limit).", "S"},
    });
    if (const auto end = ParseCommandLine(parser, args)) return *end;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1) return UsageError(parser, "Name one series program file.");
    const std::string path = positional.front().toStdString();
    if (parser.isSet("check")) return Check(path, parser.isSet("json"));
    if (parser.isSet("json")) return UsageError(parser, "--json goes with --check.");
    AnalyzerAddress address = LoadAnalyzerAddress();
    if (parser.isSet("analyzer")) {
        const auto parsed = ParseAnalyzerAddress(parser.value("analyzer").toStdString());
        if (!parsed) return UsageError(parser, "Bad --analyzer address.");
        address = *parsed;
    }
    int timeout = 0;
    if (parser.isSet("timeout")) {
        const std::optional<int> t = ToInt(parser.value("timeout"), 0, kMaxTimeoutS);
        if (!t) {
            return UsageError(parser,
                              QString("--timeout expects whole seconds from 0 (no limit) to %1.")
                                  .arg(kMaxTimeoutS));
        }
        timeout = *t;
    }
    return Run(path, address, parser.isSet("no-wait"), timeout);
}

const CliRegistration kSeries({"series", "Run or check a measurement series program", &RunSeries});

}  // namespace
}  // namespace quorvel::cli
