// SPDX-License-Identifier: GPL-3.0-or-later
// The series of measurements: reading the program file, applying an entry at every Start, the
// waits on the scheduler, the automatic saving and the alarm at the end.
#include "document/doc_series.h"

#include <cstdio>
#include <filesystem>

#include "core/ascii_text.h"
#include "document/cquorvel_doc.h"
#include "document/messages.h"
#include "files/file_io.h"
#include "files/volt_append.h"

namespace quorvel {

namespace {

// 16 shifted left by 20 bits is 16 MiB, the limit Read passes to ReadWholeFile.
constexpr uint64_t kMaxProgramFileSize = uint64_t{16} << 20;

std::string ReadFailureReason(ReadStatus status) {
    switch (status) {
        case ReadStatus::NotFound:
            return "nie ma takiego pliku";
        case ReadStatus::TooLarge:
            return "plik jest za duży";
        case ReadStatus::NoMemory:
            return "brak pamięci";
        default:
            return "nie można otworzyć pliku";
    }
}

// Relative entry files are taken from the folder of the program file, whatever the process's
// working folder is.
void ResolveEntryFiles(std::vector<SeriesEntry>& entries, const std::filesystem::path& folder) {
    for (SeriesEntry& e : entries) {
        // An empty name has to stay empty: SaveCurves takes it as no automatic saving, while
        // joining it would give the folder itself.
        if (e.fileName.empty()) continue;
        const std::filesystem::path file(e.fileName);
        // With the folder /data/s, the entry ../a.volt becomes /data/a.volt. The normalising works
        // on the text alone and does not look at the disk.
        if (file.is_relative()) e.fileName = (folder / file).lexically_normal().string();
    }
}

}  // namespace

DocSeries::DocSeries(CQuorvelDoc& doc) : doc_(doc) {}

// The pending tasks capture this, and a platform scheduler outlives the object, so none may be
// left queued.
DocSeries::~DocSeries() {
    Cancel(state_.task);
    Cancel(state_.chunkTask);
    Cancel(soundTask_);
}

// The old tasks are cancelled before the pointer changes, because a task id means something only
// to the scheduler that issued it.
void DocSeries::SetPlatform(Scheduler* scheduler, Sound* sound) {
    Cancel(state_.task);
    Cancel(state_.chunkTask);
    Cancel(soundTask_);
    scheduler_ = scheduler != nullptr ? scheduler : &idle_;
    sound_ = sound != nullptr ? sound : &silence_;
}

// Resets the caller's id as well, so cancelling the same field twice does nothing the second time.
void DocSeries::Cancel(Scheduler::TaskId& task) {
    if (task != Scheduler::kNoTask) scheduler_->Cancel(task);
    task = Scheduler::kNoTask;
}

// --- reading ---------------------------------------------------------------------------------

void DocSeries::SeriesCommand() {
    const std::optional<std::string> path = doc_.Op().ChooseOpenFile(kFileFilter);
    if (path) Load(*path);
}

// Read already makes the series active, so a program with no entry to measure has to be discarded
// again before false is returned. On success nothing is started here.
bool DocSeries::Load(const std::string& path) {
    if (!Read(path, ReadMode::Command)) return false;
    if (!state_.program.GoToFirstMeasured()) {
        doc_.Op().ShowMessage(kStartFailed);
        Discard();
        return false;
    }
    return true;
}

// Drops the previous series before anything is read, so each failing return leaves no series
// active. The state is filled only after the whole file has been read and parsed.
bool DocSeries::Read(const std::string& path, ReadMode mode) {
    Discard();
    Operator& op = doc_.Op();
    const std::string errorText = path + "; ";
    FileBytes bytes;
    const ReadStatus status = ReadWholeFile(path, bytes, kMaxProgramFileSize);
    if (status != ReadStatus::Ok) {
        op.ShowMessage(kFileOpenError + errorText + ReadFailureReason(status));
        return false;
    }
    // The view borrows the buffer without copying it; bytes must stay alive while the program is
    // parsed.
    SeriesReadResult read = ReadSeriesProgram(
        std::string_view(reinterpret_cast<const char*>(bytes.data.get()), bytes.size));
    switch (read.status) {
        case SeriesReadStatus::Ok:
            break;
        case SeriesReadStatus::Empty:
            op.ShowMessage("Wczytano 0 krzywych, nie kontynuuję");
            return false;
        case SeriesReadStatus::WrongFormat:
            op.ShowMessage("Plik niekompatybilny z tą wersją Quorvel");
            return false;
        case SeriesReadStatus::BadLine:
            op.ShowMessage(kReadError);
            return false;
        case SeriesReadStatus::OutOfLimit:
            op.ShowMessage(mode == ReadMode::Command ? "OTRZYMANO: 1" : "OTRZYMANO): 1");
            op.ShowMessage(kFileOpenError + errorText);
            return false;
        case SeriesReadStatus::TooManyEntries:
            op.ShowMessage("Plik serii pomiarów może zawierać najwyżej " +
                           std::to_string(kSeriesMaxEntries) + " pozycji (wiersz " +
                           std::to_string(read.lineNumber) + "), nie kontynuuję");
            return false;
        case SeriesReadStatus::ProgramTooLong:
            op.ShowMessage("Program potencjału może mieć najwyżej " +
                           std::to_string(kSeriesMaxProgramValues) + " wartości (wiersz " +
                           std::to_string(read.lineNumber) + "), nie kontynuuję");
            return false;
    }
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name such as a.qvcfg has an empty parent path; "." then stands for the working
    // folder, where the file itself was found.
    ResolveEntryFiles(read.entries, folder.empty() ? std::filesystem::path(".") : folder);
    state_.folder = folder.string();
    // Discard has put the rest of the program back to its defaults; moving to the first measured
    // entry is left to the caller.
    state_.program.entries = std::move(read.entries);
    state_.active = true;
    op.ShowMessage("Wczytano " + std::to_string(state_.program.Count()) +
                   " serii krzywych, rozpoczynam serię pomiarów");
    return true;
}

// --- start -----------------------------------------------------------------------------------

DocSeries::Gate DocSeries::BeforeStart() {
    // Set by ResumeStart once the waits are over. This second pass must not apply the entry or
    // wait again, and the flag serves for one Start only.
    if (state_.resume) {
        state_.resume = false;
        return Gate::Proceed;
    }
    Operator& op = doc_.Op();
    // A Start pressed during a wait would otherwise begin a second wait beside the first.
    if (IsWaiting()) {
        op.ShowMessage(kNotAllowed);
        return Gate::Refused;
    }
    const MeasurementSettings& s = doc_.Measurement().MeasurementParams();
    // The file is read only when no series is active; otherwise the Start of each following entry
    // would reload it and go back to the beginning.
    if (s.programInFile && !state_.active) {
        if (!Read(s.programFilePath, ReadMode::Start)) {
            op.ShowMessage(
                "Nie udało się wczytać pliku pomiarowego. Sprawdź ustawienia zaawansowane.");
            return Gate::Refused;
        }
        if (!state_.program.GoToFirstMeasured()) {
            op.ShowMessage(kStartFailed);
            Discard();
            return Gate::Refused;
        }
    }
    if (!state_.active) return Gate::Proceed;
    // Applying the next entry under a running measurement would only confuse its waits.
    if (doc_.Measurement().IsMeasuring() || doc_.Measurement().Measurement().finishing) {
        op.ShowMessage(kNotAllowed);
        return Gate::Refused;
    }
    // The entry is applied before the waits, since the resumed Start returns at the top and does
    // not come here again.
    Apply();
    return BeginWaits();
}

// Writes the entry into the document's own pulse set, so its values stay there after the series,
// apart from the program and its flag, which Discard clears.
void DocSeries::Apply() {
    MeasurementState& m = doc_.Measurement().Measurement();
    const SeriesEntry& entry = state_.program.Current();
    ApplySeriesEntry(entry, m.settings.pulse);
    // Entries describe pulse measurements; the linear set is not theirs to run.
    m.settings.activeFamily = family::Pulse;
    // Assigned even when empty, so that the potential program of the previous entry is not carried
    // over.
    m.program = entry.potentialProgram;
}

// The confirmation comes before the countdown and is asked for only at repetition 0; later
// repetitions of the entry go straight to their delay. Without either wait the same Start carries
// on.
DocSeries::Gate DocSeries::BeginWaits() {
    const SeriesEntry& entry = state_.program.Current();
    if (entry.waitForUser && state_.program.repetition == 0) {
        state_.wait = SeriesWait::User;
        // Captured by value: Discard raises the counter, which makes an answer meant for an ended
        // series recognisable.
        const uint64_t generation = state_.generation;
        doc_.Op().ConfirmLater("Oczekiwanie na użytkownika",
                               [this, generation] { AfterUserConfirmed(generation); });
        return Gate::Deferred;
    }
    return BeginCountdown() ? Gate::Deferred : Gate::Proceed;
}

void DocSeries::AfterUserConfirmed(uint64_t generation) {
    // The generation rejects an answer to an earlier series, the wait state a second answer to the
    // same question.
    if (generation != state_.generation || state_.wait != SeriesWait::User) return;
    // Carried on from the event loop, so a confirmation given inside a command never starts a
    // measurement in the middle of it.
    state_.wait = SeriesWait::NextStart;
    state_.task = scheduler_->After(0, [this] {
        // The task has fired, so its id is dropped first; BeginCountdown may store a new one in
        // the same field.
        state_.task = Scheduler::kNoTask;
        if (!BeginCountdown()) ResumeStart();
    });
}

// Gives false and changes nothing when the delay is zero or negative; the caller must then start
// the measurement itself.
bool DocSeries::BeginCountdown() {
    const int seconds = state_.program.DelayBeforeMeasurement();
    if (seconds <= 0) return false;
    state_.wait = SeriesWait::Countdown;
    state_.countdownTotal = seconds;
    state_.countdownSecond = 1;
    ShowCountdown();
    state_.task = scheduler_->After(1000, [this] { CountdownTick(); });
    return true;
}

// For a delay of 3 s the display shows 01/03 at once, 02/03 after the first tick and 03/03 after
// the second; the third tick finds 3 < 3 false and starts the measurement, 3 s after the
// beginning.
void DocSeries::CountdownTick() {
    state_.task = Scheduler::kNoTask;
    if (state_.countdownSecond < state_.countdownTotal) {
        ++state_.countdownSecond;
        ShowCountdown();
        state_.task = scheduler_->After(1000, [this] { CountdownTick(); });
        return;
    }
    doc_.GetView().SetStatusText("");
    ResumeStart();
}

void DocSeries::ShowCountdown() {
    char text[64];
    // Two digits are a minimum, not a limit: second 5 of 120 reads 05s/120s.
    std::snprintf(text, sizeof text, "Oczekiwanie: %02ds/%02ds", state_.countdownSecond,
                  state_.countdownTotal);
    doc_.GetView().SetStatusText(text);
    doc_.GetView().RefreshFields();
}

// The wait is ended and the flag raised before the call, so that BeforeStart lets this Start
// through. It is lowered again afterwards in case the Start never got as far as the gate; left
// set, it would let a later Start skip its entry.
void DocSeries::ResumeStart() {
    state_.wait = SeriesWait::None;
    state_.resume = true;
    doc_.Measurement().StartMeasurement();
    state_.resume = false;
}

// --- potential program -----------------------------------------------------------------------

void DocSeries::SendProgramChunks(std::span<const int16_t> program) {
    // Chunks left from an earlier program must not mix with the new one.
    Cancel(state_.chunkTask);
    state_.chunks.clear();
    state_.nextChunk = 0;
    const Curve* first = doc_.Measurement().Measurement().run.CurveAt(0);
    // The flag is taken from the first curve of the run, not from the settings; any value but 1
    // means that no chunks follow.
    if (first == nullptr || first->GetParam(slot::ProgramFlag) != 1) return;
    state_.chunks = protocol::SplitProgram(program);
    if (!state_.chunks.empty())
        state_.chunkTask = scheduler_->After(1, [this] { SendNextChunk(); });
}

// Sends one chunk per task and schedules itself for the next, so the event loop is not held up for
// the whole program.
void DocSeries::SendNextChunk() {
    state_.chunkTask = Scheduler::kNoTask;
    MeasurementState& m = doc_.Measurement().Measurement();
    // The run may have ended since the task was scheduled; the remaining chunks are then dropped
    // unsent.
    if (!m.run.IsRunning() || state_.nextChunk >= state_.chunks.size()) {
        state_.chunks.clear();
        return;
    }
    const protocol::ProgramChunk& chunk = state_.chunks[state_.nextChunk];
    protocol::WriteProgramChunk(chunk.last, chunk.values, m.link->SendBuffer());
    // The return must follow at once, because FailedChunkSend empties the chunk list through
    // Discard.
    if (!m.link->Send()) {
        FailedChunkSend();
        return;
    }
    if (++state_.nextChunk < state_.chunks.size()) {
        state_.chunkTask = scheduler_->After(1, [this] { SendNextChunk(); });
    } else {
        state_.chunks.clear();
    }
}

// The parameters did not all go out: the same end as a failed command 10.
void DocSeries::FailedChunkSend() {
    MeasurementState& m = doc_.Measurement().Measurement();
    m.run.SetRunning(false);
    doc_.Op().ShowMessage(kDisconnected);
    m.run.DiscardCurves();
    doc_.GetView().MeasurementModeChanged(false);
    doc_.GetView().LockControls(false);
    doc_.RefreshViews();
    // Ends the series too, so that no further entry is started on the broken connection.
    Discard();
}

// --- end of a measurement ----------------------------------------------------------------------

void DocSeries::SaveCurves() {
    MeasurementState& m = doc_.Measurement().Measurement();
    MeasurementRun& run = m.run;
    if (run.CurveCount() == 0) return;
    const SeriesEntry& entry = state_.program.Current();
    const CurveParams& first = run.CurveAt(0)->Params();
    const bool linear = first[slot::Technique] == technique::LinearSweep;
    const bool multi = !linear && first[slot::Electrode] == electrode::MultiElectrode;
    const std::vector<int> channels = ActiveChannels(first[slot::ChannelMask]);
    const bool cyclicPulse = !linear && first[slot::SweepMode] == sweep::Cyclic;
    const int count = run.CurveCount();
    const std::string base = entry.curveName.empty() ? "USER" : entry.curveName;
    std::vector<Curve*> curves;
    for (int k = 0; k < count; ++k) {
        Curve* c = run.CurveAt(k);
        // Linear sweeps alternate, so odd places are return curves. Cyclic pulse curves come in
        // halves: of 4 curves, places 2 and 3 are returns because k >= 4 / 2.
        const bool ret = linear ? (k % 2 == 1) : (cyclicPulse && k >= count / 2);
        std::string name = base;
        if (multi && !channels.empty()) {
            // The channels repeat in each half: two channels and 4 curves give the channel places
            // 0, 1, 0, 1. With the base Cd and a channel named E2, the return curve is called
            // rE2:Cd.
            const int channel = channels[static_cast<size_t>(k) % channels.size()];
            name = m.settings.channelNames[static_cast<size_t>(channel)] + ":" + base;
        }
        c->StampDateTime();
        // A measurement stopped early holds fewer points than planned. The count is only ever
        // lowered, and before the write, so that the file gets the real number.
        if (c->GetCount() < c->GetParam(slot::PointCount))
            c->SetParam(slot::PointCount, c->GetCount());
        c->SetName(ret ? "r" + name : name);
        c->SetComment(entry.comment);
        curves.push_back(c);
    }
    // A failed write has shown its message; the curves still go into the store, so nothing
    // measured is lost and the operator can save them by hand.
    if (!entry.fileName.empty())
        doc_.Files().AppendCurves(WithExtension(entry.fileName, ".volt"), curves);
    // The undo step is armed before the store changes.
    doc_.ArmUndo("pomiar");
    CurveStore& store = doc_.Store();
    // Each detach takes the first pending curve, which keeps the measured order and ends the loop;
    // the last index given back becomes the selection. The file write has to come earlier, while
    // the run still gives access to the curves.
    int last = CurveStore::NoCurve;
    while (store.PendingCount() > 0) last = store.AddExisting(store.DetachPending(0));
    store.SelectCurve(last);
}

void DocSeries::AfterMeasurement() {
    if (!state_.active) return;
    if (state_.program.Advance()) {
        // The next Start runs as a task of its own, after the commands of this measurement's end
        // have returned. Until then the series counts as waiting, and a Start by hand is refused.
        state_.wait = SeriesWait::NextStart;
        state_.task = scheduler_->After(0, [this] {
            state_.task = Scheduler::kNoTask;
            // Must be cleared before the call, or BeforeStart would take this Start for one made
            // during a wait and refuse it.
            state_.wait = SeriesWait::None;
            doc_.Measurement().StartMeasurement();
        });
        return;
    }
    sound_->Tone(kEndToneHz, kEndToneMs);
    Cancel(soundTask_);
    // The sound has its own task id, which Discard below does not cancel, so the file still plays
    // after the series has ended. The path is copied, and a later change of it does not affect
    // this alarm.
    soundTask_ = scheduler_->After(kEndToneMs, [this, path = state_.endSoundPath] {
        soundTask_ = Scheduler::kNoTask;
        sound_->PlayFile(path, kEndSoundMs);
    });
    Discard();
}

// A running measurement gives false even within a series.
bool DocSeries::StopBetweenMeasurements() {
    if (!state_.active || doc_.Measurement().IsMeasuring()) return false;
    Discard();
    doc_.GetView().SetStatusText("");
    doc_.GetView().RefreshFields();
    return true;
}

void DocSeries::Discard() {
    // Read now, because the wait is reset before the question is withdrawn at the end.
    const bool waitedForUser = state_.wait == SeriesWait::User;
    Cancel(state_.task);
    Cancel(state_.chunkTask);
    state_.chunks.clear();
    // Without an active series the program and the flag belong to an ordinary measurement and are
    // left alone.
    if (state_.active) {
        // The entry's potential program ends with the series: the next ordinary Start is a
        // plain measurement of the pulse set.
        MeasurementState& m = doc_.Measurement().Measurement();
        m.program.clear();
        m.settings.pulse[slot::ProgramFlag] = 0;
    }
    state_.program = SeriesProgram{};
    state_.active = false;
    state_.wait = SeriesWait::None;
    state_.resume = false;
    // Raised on each call, even with no series active, so that a confirmation still on its way no
    // longer matches.
    ++state_.generation;
    // Withdrawn last, when the state is already idle and an answer arriving now would be ignored.
    if (waitedForUser) doc_.Op().WithdrawConfirm();
}

}  // namespace quorvel
