// SPDX-License-Identifier: GPL-3.0-or-later
// The document's measurement commands: Start, Stop, the handling of the analyzer's frames and
// the end of a measurement with the save question.
#include <algorithm>

#include "analyzer/measurement_duration.h"
#include "analyzer/param_rules.h"
#include "core/ascii_text.h"
#include "core/text_codec.h"
#include "document/cquorvel_doc.h"
#include "document/doc_accessories.h"
#include "document/doc_series.h"
#include "document/messages.h"
#include "files/volt_append.h"
#include "processing/averaging.h"

namespace quorvel {

namespace {

constexpr const char* kParameterError = "Błąd w parametrach pomiaru";
// How long a stopped measurement waits for the end frame before what it measured is offered
// without it.
constexpr int64_t kStopAnswerMs = 3000;

std::vector<const Curve*> MeasurementCurves(MeasurementRun& run) {
    std::vector<const Curve*> curves;
    for (int k = 0; k < run.CurveCount(); ++k) curves.push_back(run.CurveAt(k));
    return curves;
}

// The last measurement curve holding a measured point; -1 when none does.
int LastMeasuredCurve(MeasurementRun& run) {
    for (int k = run.CurveCount() - 1; k >= 0; --k) {
        if (run.CurveAt(k)->GetCount() > 0) return k;
    }
    return -1;
}

// Derives the active set as Start does and creates the measurement curves; false for a set
// no measurement can run with. typed receives the tp and tw that raw-data mode replaced.
bool DeriveAndCreateCurves(MeasurementState& m, std::span<const int16_t> program,
                           TypedTimes& typed) {
    MeasurementSettings& s = m.settings;
    if (s.activeFamily == family::Linear) {
        return DeriveLinearSet(s.linear, s.pulse, s.startPotentialFlag) &&
               m.run.CreateCurves(s.linear, family::Linear, {});
    }
    if (!DerivePulseSet(s.pulse)) return false;
    typed = ApplyRawTiming(s.pulse);
    return m.run.CreateCurves(s.pulse, family::Pulse, program);
}

// Command 10; the continuations of a potential program follow on the scheduler.
bool SendPulseParameters(AnalyzerLink& link, const protocol::PulseCommand& command) {
    protocol::WritePulseCommand(command, link.SendBuffer());
    return link.Send();
}

bool SendLinearParameters(AnalyzerLink& link, const MeasurementSettings& s) {
    protocol::LinearCommand command;
    command.params = s.linear;
    command.startPotentialFlag = s.startPotentialFlag;
    command.drops = s.dropsBeforeMeasurement;
    protocol::WriteLinearCommand(command, link.SendBuffer());
    return link.Send();
}

}  // namespace

// --- events --------------------------------------------------------------------------------

void MeasurementEvents::OnFrame(const uint8_t* frame) {
    doc_.HandleMeasurementFrame(frame);
}
void MeasurementEvents::OnSendError(int error) {
    doc_.HandleLinkError("Błąd transmisji" + std::to_string(error));
}
void MeasurementEvents::OnReadError(int error) {
    doc_.HandleLinkError("Socket error: " + std::to_string(error));
}
void MeasurementEvents::OnConnectionLost() {
    doc_.HandleConnectionLost();
}
void MeasurementEvents::OnFirstData() {
    doc_.HandleFirstData();
}
void MeasurementEvents::OnPointReady(int curve, int point) {
    doc_.HandlePointReady(curve, point);
}
void MeasurementEvents::OnStatusText(const std::string& text) {
    doc_.HandleStatusText(text);
}

MeasurementState::MeasurementState(MeasurementArea& doc, CurveStore& store)
    : events(doc), link(std::make_unique<AnalyzerLink>(noTransport)), run(store) {
    link->SetEvents(&events);
    run.SetObserver(&events);
}

void MeasurementState::UseTransport(Transport* transport) {
    const std::string host = link->Host();
    const uint16_t port = link->Port();
    link->Disconnect();
    // The old link lets go of its transport first: it may be the same one.
    link.reset();
    link = std::make_unique<AnalyzerLink>(transport != nullptr ? *transport : noTransport);
    link->SetEvents(&events);
    link->SetAddress(host, port);
}

// --- commands ------------------------------------------------------------------------------

MeasurementArea::MeasurementArea(CQuorvelDoc& doc, FilesArea& files)
    : DocArea(doc), filesArea_(files), files_(files.files_) {}

MeasurementArea::~MeasurementArea() = default;

int MeasurementArea::AppendCurves(const std::string& path, std::span<Curve* const> curves) {
    return filesArea_.AppendCurves(path, curves);
}

MeasurementState& MeasurementArea::Measurement() {
    if (!measurement_) measurement_ = std::make_unique<MeasurementState>(*this, store_);
    return *measurement_;
}

MeasurementSettings& MeasurementArea::MeasurementParams() {
    return Measurement().settings;
}

void MeasurementArea::SetMeasurementParams(const MeasurementSettings& settings) {
    MeasurementParams() = settings;
}

void MeasurementArea::SetAnalyzerTransport(Transport* transport) {
    Measurement().UseTransport(transport);
}

void MeasurementArea::SetAnalyzerAddress(const std::string& host, uint16_t port) {
    MeasurementState& m = Measurement();
    if (host != m.link->Host() || port != m.link->Port()) m.link->Disconnect();
    m.link->SetAddress(host, port);
}

void MeasurementArea::OpenPulseParams() {
    Measurement().settings.activeFamily = family::Pulse;
}

void MeasurementArea::OpenLinearParams() {
    MeasurementSettings& s = Measurement().settings;
    s.activeFamily = family::Linear;
    PrepareLinearSetOnOpen(s.linear);
}

bool MeasurementArea::IsMeasuring() {
    return Measurement().run.IsRunning();
}

void MeasurementArea::MeasurementRepainted() {
    Measurement().run.ClearRedrawPending();
}

bool MeasurementArea::StartMeasurement() {
    MeasurementState& m = Measurement();
    MeasurementSettings& s = m.settings;
    if (doc_.Series().BeforeStart() != DocSeries::Gate::Proceed) return false;
    if (m.run.IsRunning() || m.finishing) {
        op_.ShowMessage(kNotAllowed);
        return false;
    }
    if (m.stoppedAwaitingEnd) {
        // The stopped measurement never got its end frame: what it measured goes to the save
        // question, and a fresh connection keeps its late frames from the new measurement.
        m.stoppedAwaitingEnd = false;
        m.link->Disconnect();
        EndMeasurement();
    }

    const int fam = s.activeFamily;
    CurveParams* set = fam == family::Linear ? &s.linear : &s.pulse;
    const std::span<const int16_t> program =
        fam == family::Pulse ? std::span<const int16_t>(m.program) : std::span<const int16_t>();
    TypedTimes typed;
    if (!DeriveAndCreateCurves(m, program, typed)) {
        RestoreTypedTimes(*set, typed);
        op_.ShowMessage(kParameterError);
        return false;
    }

    protocol::PulseCommand pulseCommand;
    if (fam == family::Pulse) {
        const CurveParams& first = m.run.CurveAt(0)->Params();
        store_.SetUnitCode(UnitCodeFor(first[slot::CurrentRange], first[slot::Electrode]));
        const PulseTiming timing = ComputePulseTiming(first, program, m.timing);
        pulseCommand = MakePulseCommand(first, timing, s.dropsBeforeMeasurement);
    }

    if (!m.link->EnsureConnected()) {
        RestoreTypedTimes(*set, typed);
        m.run.DiscardCurves();
        op_.ShowMessage(kDisconnected);
        return false;
    }

    view_->SetStatusText("");
    view_->MeasurementModeChanged(true);
    view_->LockControls(true);
    if (fam == family::Pulse && s.pulse[slot::StartPotential] == s.pulse[slot::EndPotential]) {
        store_.SetXAxisMode(x_axis::Time);
        view_->AxisModeChanged(x_axis::Time, AxisCaption(x_axis::Time));
    }

    m.run.Begin();
    m.run.SetRunning(true);
    m.starting = true;
    const bool sent = fam == family::Pulse ? SendPulseParameters(*m.link, pulseCommand)
                                           : SendLinearParameters(*m.link, s);
    m.starting = false;
    RestoreTypedTimes(*set, typed);
    if (!sent) {
        m.run.SetRunning(false);
        op_.ShowMessage(kDisconnected);
        m.run.DiscardCurves();
        LeaveMeasuringMode();
        RefreshViews();
        doc_.Series().Discard();
        return false;
    }
    if (fam == family::Pulse) doc_.Series().SendProgramChunks(program);
    if (typed.changed) m.run.RestoreTypedTimes(typed.pulseTime, typed.waitTime);
    StartJournal();
    m.silentMs = 0;
    m.silenceLimitMs = LongestSilenceMs(MeasurementCurves(m.run));
    view_->RefreshFields();
    return true;
}

void MeasurementArea::StopMeasurement() {
    MeasurementState& m = Measurement();
    if (doc_.Series().StopBetweenMeasurements()) return;
    if (!m.run.IsRunning()) {
        op_.ShowMessage("Pomiar nie został zainicjowany");
        return;
    }
    m.run.SetRunning(false);
    view_->SetStatusText("");
    if (m.link->IsConnected()) {
        protocol::WriteStopCommand(m.link->SendBuffer());
        m.link->Send();
    }
    doc_.Series().Discard();
    m.silentMs = 0;
    m.stoppedAwaitingEnd = m.run.CurveCount() > 0;
    LeaveMeasuringMode();
    view_->RefreshFields();
    // Without a connection no end frame can come.
    if (m.stoppedAwaitingEnd && !m.link->IsConnected()) AbandonMeasurement("");
}

void MeasurementArea::MeasurementTick(int elapsedMs) {
    MeasurementState& m = Measurement();
    if (m.finishing || (!m.run.IsRunning() && !m.stoppedAwaitingEnd)) {
        m.silentMs = 0;
        return;
    }
    FlushJournalIfDue();
    m.silentMs += std::max(0, elapsedMs);
    if (m.stoppedAwaitingEnd) {
        if (m.silentMs > kStopAnswerMs) AbandonMeasurement("");
        return;
    }
    // The analyzer went silent for longer than any wait of the measurement: it is gone. What it
    // measured goes to the save question as after a stop, and the controls are free again.
    if (m.silentMs > m.silenceLimitMs) AbandonMeasurement(kDisconnected);
}

void MeasurementArea::AbandonMeasurement(const std::string& status) {
    MeasurementState& m = Measurement();
    if (m.finishing || m.starting || (!m.run.IsRunning() && !m.stoppedAwaitingEnd)) return;
    m.run.SetRunning(false);
    m.stoppedAwaitingEnd = false;
    m.link->Disconnect();
    LeaveMeasuringMode();
    if (!status.empty()) op_.ShowMessage(status);
    EndMeasurement();
    if (!status.empty()) view_->SetStatusText(status);
}

bool MeasurementArea::LastMeasurementComplete() {
    return Measurement().lastComplete;
}

void MeasurementArea::LeaveMeasuringMode() {
    view_->MeasurementModeChanged(false);
    view_->LockControls(false);
}

// --- frames --------------------------------------------------------------------------------

void MeasurementArea::HandleMeasurementFrame(const uint8_t* frame) {
    MeasurementState& m = Measurement();
    m.silentMs = 0;
    // Frames that come while the end sequence asks, or with no measurement at all, have
    // nothing to go to.
    if (!m.finishing && m.run.CurveCount() == 0 && doc_.Accessories().OnIdleFrame(frame)) return;
    if (m.finishing || m.run.CurveCount() == 0) return;
    if (m.run.OnFrame(frame)) {
        EndMeasurement(true);
    } else {
        JournalNewPoints();
    }
}

// A broken link cannot bring the end frame: the measurement ends with what it measured.
void MeasurementArea::HandleLinkError(const std::string& message) {
    op_.ShowMessage(message);
    AbandonMeasurement(kDisconnected);
}

void MeasurementArea::HandleConnectionLost() {
    AbandonMeasurement(kDisconnected);
}

void MeasurementArea::HandleFirstData() {
    MeasurementRun& run = Measurement().run;
    for (int k = 0; k < run.CurveCount(); ++k) {
        Curve* c = run.CurveAt(k);
        if (!c->HasPlot()) view_->AddMeasurementPlot(k, *c);
    }
}

void MeasurementArea::HandlePointReady(int curve, int point) {
    view_->RefreshMeasurementPoint(curve, point);
    view_->RequestRepaint();
    view_->RefreshFields();
}

void MeasurementArea::HandleStatusText(const std::string& text) {
    view_->SetStatusText(text);
    view_->RefreshFields();
}

// --- end of a measurement ------------------------------------------------------------------

void MeasurementArea::EndMeasurement(bool complete) {
    MeasurementState& m = Measurement();
    JournalNewPoints();
    m.lastComplete = complete;
    m.run.SetRunning(false);
    m.run.ClearRedrawPending();
    m.stoppedAwaitingEnd = false;
    m.finishing = true;
    // A measurement that never measured a point has nothing to keep and nothing to ask about.
    const int shown = LastMeasuredCurve(m.run);
    // The operator judges the whole curve: the points that came since the last coalesced
    // repaint are drawn before the question.
    if (shown >= 0) view_->DrawMeasurementNow(shown, m.run.CurveAt(shown)->GetCount() - 1);
    const bool series = doc_.Series().IsActive();
    bool unsaved = false;
    if (series) {
        doc_.Series().SaveCurves();
    } else if (shown >= 0 &&
               op_.AskYesNo("Czy zapisać wynik pomiaru?", "Zapisanie wyniku pomiaru") &&
               !SaveMeasurement()) {
        KeepMeasurementCurves();
        unsaved = true;
    }
    // Curves kept only in memory stay in the journal until they are saved or declined.
    CloseJournal(unsaved);
    // Saved or kept curves have moved into the store; whatever is still pending is dropped.
    m.run.DiscardCurves();
    m.finishing = false;
    RefreshViews();
    view_->SetStatusText("");
    m.run.ResetFirstData();
    LeaveMeasuringMode();
    if (series) doc_.Series().AfterMeasurement();
}

// Stamps the measurement curves and names them from the save form's name; a stopped
// measurement's curves keep only the points they measured.
void MeasurementArea::NameMeasurementCurves() {
    const MeasurementState& m = Measurement();
    NameMeasurementCurves(m.measurementName, m.measurementComment);
}

void MeasurementArea::NameMeasurementCurves(const std::string& curveName,
                                            const std::string& comment) {
    MeasurementState& m = Measurement();
    MeasurementRun& run = m.run;
    if (run.CurveCount() == 0) return;
    const CurveParams& first = run.CurveAt(0)->Params();
    const bool linear = first[slot::Technique] == technique::LinearSweep;
    const bool multi = !linear && first[slot::Electrode] == electrode::MultiElectrode;
    const std::vector<int> channels = ActiveChannels(first[slot::ChannelMask]);
    const int count = run.CurveCount();
    const bool cyclicPulse = !linear && first[slot::SweepMode] == sweep::Cyclic;
    const std::string base = curveName.empty() ? "USER" : curveName;
    for (int k = 0; k < count; ++k) {
        Curve* c = run.CurveAt(k);
        const bool ret = linear ? (k % 2 == 1) : (cyclicPulse && k >= count / 2);
        std::string name = base;
        if (multi && !channels.empty()) {
            const int channel = channels[static_cast<size_t>(k) % channels.size()];
            name = m.settings.channelNames[static_cast<size_t>(channel)] + ":" + base;
        }
        if (!m.recovering) c->StampDateTime();
        // The record must say how many points it holds, or the file could not be read back.
        if (c->GetCount() < c->GetParam(slot::PointCount))
            c->SetParam(slot::PointCount, c->GetCount());
        c->SetName(ret ? "r" + name : name);
        c->SetComment(comment);
    }
}

std::vector<Curve*> MeasurementArea::MeasuredCurves() {
    MeasurementRun& run = Measurement().run;
    std::vector<Curve*> curves;
    for (int k = 0; k < run.CurveCount(); ++k) {
        if (run.CurveAt(k)->GetCount() > 0) curves.push_back(run.CurveAt(k));
    }
    return curves;
}

// Moves the measured curves into the store, the last one active; curves without a point stay
// pending and are dropped with the rest.
void MeasurementArea::KeepMeasurementCurves() {
    ArmUndo("pomiar");
    int last = CurveStore::NoCurve;
    for (int i = 0; i < store_.PendingCount();) {
        if (store_.PendingAt(i)->GetCount() > 0) {
            last = store_.AddExisting(store_.DetachPending(i));
        } else {
            ++i;
        }
    }
    store_.SelectCurve(last);
}

// Names, stamps and appends the measured curves to the chosen file, then moves them into the
// store; asks again while writing fails. False when the operator cancels: the curves are then
// named as typed, marked as not saved in a file and still pending.
bool MeasurementArea::SaveMeasurement() {
    MeasurementState& m = Measurement();
    MeasurementRun& run = m.run;
    while (true) {
        Operator::MeasurementSave proposed{
            m.defaultCurveFile.empty() ? files_.lastCurveFile : m.defaultCurveFile,
            m.measurementName, m.measurementComment};
        const std::optional<Operator::MeasurementSave> form = op_.ChooseMeasurementSave(proposed);
        if (form) {
            // What was typed is kept whether the form was confirmed or cancelled.
            m.measurementName = Utf8Truncate(form->name, kCurveNameMaxLength);
            m.measurementComment = form->comment;
        }
        if (!form || !form->confirmed) {
            if (form && !form->path.empty()) files_.lastCurveFile = form->path;
            NameMeasurementCurves();
            for (int k = 0; k < run.CurveCount(); ++k)
                run.CurveAt(k)->SetFileName(kNotSavedFileName);
            return false;
        }
        const std::string path = WithExtension(form->path, ".volt");
        files_.lastCurveFile = path;
        NameMeasurementCurves();
        const std::vector<Curve*> curves = MeasuredCurves();
        // The files' append reports a failure itself; the form then opens again.
        if (AppendCurves(path, curves) != append_code::Ok) continue;
        KeepMeasurementCurves();
        return true;
    }
}

}  // namespace quorvel
