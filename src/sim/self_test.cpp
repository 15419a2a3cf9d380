// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/self_test.h"

#include <QElapsedTimer>

#include <cmath>
#include <cstdio>
#include <exception>

#include "document/cquorvel_doc.h"
#include "sim/sim_server.h"
#include "transport/qt_tcp_transport.h"

namespace quorvel::sim {

namespace {

// Runs the test cases one after another on the Qt event loop, each with a fresh simulator thread,
// socket and document. StartCase builds one case and starts its measurement, the poll timer
// watches it, and EndCase turns the captured curves or an error text into rows and queues the next
// StartCase. The operator object links document and test: it copies the curves when the document
// asks a yes/no question, and Poll reads its flag. EndCase advances caseIndex_ after adding at
// least one row, so no case leaves the table silently.
constexpr int kPollMs = 5;
// Wall-clock limit for one case, two minutes, counted from just before StartMeasurement.
constexpr int kCaseTimeoutMs = 120000;

// Declines to keep the measurement and, when the document asks, copies its curves: the
// self-test stores nothing. A message means the measurement could not run.
class CaptureOperator : public Operator {
  public:
    void ShowMessage(const std::string& text, const std::string&) override {
        // The first message is kept, as later ones may be mere consequences; StartCase shows it
        // when the measurement does not start.
        if (message.empty()) message = text;
    }
    bool AskYesNo(const std::string&, const std::string&) override {
        // Null until StartCase has built the document, whose constructor already needs this
        // operator; a question asked before that captures nothing.
        if (doc != nullptr) {
            MeasurementRun& run = doc->Measurement().Measurement().run;
            for (int k = 0; k < run.CurveCount(); ++k) curves.push_back(*run.CurveAt(k));
            captured = true;
        }
        return false;
    }

    CQuorvelDoc* doc = nullptr;
    std::vector<Curve> curves;
    std::string message;
    bool captured = false;
};

}  // namespace

// One measurement in progress: its simulator, socket, operator and document.
struct SelfTest::Running {
    std::unique_ptr<SimServerThread> server;
    QtTcpTransport transport;
    CaptureOperator op;
    std::unique_ptr<CQuorvelDoc> doc;
    QElapsedTimer clock;

    // The simulator stops while the transport object still exists. The operator and transport,
    // handed to the document by reference and pointer, are members and so are destroyed after this
    // body.
    ~Running() {
        doc.reset();  // the document's link lets go of the socket first
        server.reset();
    }
};

SelfTest::SelfTest(QObject* parent) : SelfTest(SelfTestCases(), parent) {}

SelfTest::SelfTest(std::vector<SelfTestCase> cases, QObject* parent)
    : QObject(parent), cases_(std::move(cases)) {
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &SelfTest::Poll);
}

SelfTest::~SelfTest() = default;

int SelfTest::CaseCount() const {
    return static_cast<int>(cases_.size());
}

bool SelfTest::AllPassed() const {
    // An empty case list gives no rows and so counts as failed, as does asking before the last
    // case is done.
    if (rows_.empty() || caseIndex_ < CaseCount()) return false;
    for (const SelfTestRow& r : rows_) {
        if (!r.passed) return false;
    }
    return true;
}

void SelfTest::Start() {
    if (running_) return;
    rows_.clear();
    caseIndex_ = 0;
    running_ = true;
    Q_EMIT RowsChanged();
    // The first case starts from the event loop, so that a caller connecting after Start
    // misses nothing.
    QTimer::singleShot(0, this, &SelfTest::StartCase);
}

void SelfTest::StartCase() {
    // Also runs after the last case, so its socket and thread are gone before Finished is emitted.
    retired_.reset();
    if (caseIndex_ >= CaseCount()) {
        // Cleared before the signal, because Start does nothing while it is set and a slot of
        // Finished may want to start again.
        running_ = false;
        poll_.stop();
        Q_EMIT Finished(AllPassed());
        return;
    }
    const SelfTestCase& c = cases_[caseIndex_];
    current_ = std::make_unique<Running>();
    SimServerOptions options;
    options.asFastAsPossible = true;
    options.cell = c.cell;
    current_->server = std::make_unique<SimServerThread>(options);
    const quint16 port = current_->server->Start();
    if (port == 0) {
        EndCase("symulator analizatora nie wystartował");
        return;
    }
    current_->doc = std::make_unique<CQuorvelDoc>(current_->op);
    CQuorvelDoc& doc = *current_->doc;
    current_->op.doc = &doc;
    doc.Measurement().SetAnalyzerTransport(&current_->transport);
    doc.Measurement().SetAnalyzerAddress("127.0.0.1", port);
    // The family picks the half of the parameters that receives the set. It is written after the
    // Open call, so nothing that call loads can replace it.
    if (c.family == family::Linear) {
        doc.Measurement().OpenLinearParams();
        doc.Measurement().MeasurementParams().linear = c.set;
    } else {
        doc.Measurement().OpenPulseParams();
        doc.Measurement().MeasurementParams().pulse = c.set;
    }
    current_->clock.start();
    if (!doc.Measurement().StartMeasurement()) {
        EndCase(current_->op.message.empty() ? "pomiar nie wystartował" : current_->op.message);
        return;
    }
    poll_.start();
}

void SelfTest::Poll() {
    if (!current_) return;
    CQuorvelDoc& doc = *current_->doc;
    MeasurementState& m = doc.Measurement().Measurement();
    // Checked first, since a completed run has also stopped running and would otherwise be
    // reported as ending without curves. A stopped run with finishing still set is left to
    // continue.
    if (current_->op.captured) {
        EndCase("");
    } else if (!m.run.IsRunning() && !m.finishing) {
        EndCase("pomiar zakończył się bez krzywych");
    } else if (!m.link->IsConnected()) {
        EndCase("analizator odłączony");
    } else if (current_->clock.elapsed() > kCaseTimeoutMs) {
        doc.Measurement().StopMeasurement();
        EndCase("przekroczony czas pomiaru");
    }
}

void SelfTest::EndCase(const std::string& error) {
    poll_.stop();
    const SelfTestCase& c = cases_[caseIndex_];
    const size_t before = rows_.size();
    if (error.empty() && current_) {
        try {
            c.evaluate(current_->op.curves, rows_);
        } catch (const std::exception&) {
            // Evaluators read curves with at(), which throws when one is absent. Rows added before
            // the throw are dropped, so a case gives either its full set or one error row.
            rows_.resize(before);
        }
    }
    if (rows_.size() == before) {
        SelfTestRow row;
        row.name = c.title;
        row.error = error.empty() ? "brak krzywych do oceny" : error;
        rows_.push_back(row);
    }
    // The finished measurement's socket and thread go when the next case starts, outside the
    // notification that ended this one.
    retired_ = std::move(current_);
    // Advanced before RowsChanged, so that listeners reading CasesDone see this case counted.
    ++caseIndex_;
    Q_EMIT RowsChanged();
    QTimer::singleShot(0, this, &SelfTest::StartCase);
}

namespace {

// Text padded with spaces to width characters (UTF-8 letters count once), on the left for
// numbers.
std::string Pad(const std::string& text, size_t width, bool right = false) {
    size_t characters = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 letter and are not counted: "Odchyłka" has 9
    // bytes but 8 characters, so a width of 10 adds two spaces.
    for (unsigned char ch : text) characters += (ch & 0xC0) != 0x80 ? 1 : 0;
    const std::string fill(width > characters ? width - characters : 0, ' ');
    return right ? fill + text : text + fill;
}

std::string Format(const char* format, double value, const std::string& unit) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return std::string(buf) + " " + unit;
}

}  // namespace

std::string SelfTest::FormatTable(const std::vector<SelfTestRow>& rows) {
    constexpr size_t kName = 56, kValue = 13, kDeviation = 10, kLimit = 9;
    std::string out = Pad("Test", kName) + Pad("Teoria", kValue, true) +
                      Pad("Zmierzono", kValue, true) + Pad("Odchyłka", kDeviation, true) +
                      Pad("Granica", kLimit, true) + "  Ocena\n";
    bool all = !rows.empty();
    for (const SelfTestRow& r : rows) {
        all = all && r.passed;
        out += Pad(r.name, kName);
        if (!r.error.empty()) {
            out += " " + r.error + "  BŁĄD\n";
            continue;
        }
        // The deviation's unit can differ from the row's: a peak separation in mV judged
        // relatively shows its deviation in %.
        const std::string unit = r.relative ? "%" : "mV";
        out += Pad(Format("%.5g", r.theory, r.unit), kValue, true) +
               Pad(Format("%.5g", r.measured, r.unit), kValue, true) +
               Pad(Format("%+.2f", r.deviation, unit), kDeviation, true) +
               Pad(Format("%.2f", r.limit, unit), kLimit, true) + (r.passed ? "  OK" : "  BŁĄD") +
               "\n";
    }
    out +=
        all ? "Wynik: wszystkie testy zgodne z teorią.\n" : "Wynik: test programu NIE przeszedł.\n";
    return out;
}

}  // namespace quorvel::sim
