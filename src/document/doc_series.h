// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <span>
#include <string>

#include "document/manual_scheduler.h"
#include "document/series_state.h"
#include "document/sound.h"

namespace quorvel {

class CQuorvelDoc;

// The document's series commands: reading a program file, applying its entries at Start, the
// waits between measurements on the scheduler, saving each measurement under its entry and the
// alarm at the end. The measurement commands call the hooks below at their fixed points.
class DocSeries {
  public:
    // End of a series: a 70 Hz tone for 2 s, then the sound file looped for 2 s.
    static constexpr int kEndToneHz = 70;
    static constexpr int kEndToneMs = 2000;
    static constexpr int kEndSoundMs = 2000;
    static constexpr const char* kFileFilter = "Pliki QVCFG (*.qvcfg)|*.qvcfg||";

    explicit DocSeries(CQuorvelDoc& doc);
    ~DocSeries();
    DocSeries(const DocSeries&) = delete;
    DocSeries& operator=(const DocSeries&) = delete;

    // The platform's timers and sound (not owned; they must outlive the document or be
    // detached with nullptr). Without them the waits queue in Idle() and nothing sounds.
    void SetPlatform(Scheduler* scheduler, Sound* sound);
    Scheduler& GetScheduler() { return *scheduler_; }
    // The scheduler of a document without a platform one: tests and the CLI advance it.
    ManualScheduler& Idle() { return idle_; }
    void SetEndSoundPath(const std::string& path) { state_.endSoundPath = path; }

    const SeriesState& State() const { return state_; }
    bool IsActive() const { return state_.active; }
    bool IsWaiting() const { return state_.wait != SeriesWait::None; }

    // "Seria pomiarów": the file dialog, then Load.
    void SeriesCommand();
    // Reads a program file as the command does, with its messages; true when a series with a
    // measured entry is active afterwards (the next Start measures it).
    bool Load(const std::string& path);

    // --- hooks of the measurement commands ---
    enum class Gate { Proceed, Refused, Deferred };
    // Start, steps 1 and 2: reads the program file of the advanced settings when asked to,
    // applies the current entry and begins its waits. Deferred: the series starts the
    // measurement itself when the waits are over.
    Gate BeforeStart();
    // Command 10 went out: the rest of a potential program follows, 1 ms apart.
    void SendProgramChunks(std::span<const int16_t> program);
    // End step 3: saves the measurement curves under the entry and moves them into the store.
    void SaveCurves();
    // End step 5: the next measurement, or the alarm and the end of the series.
    void AfterMeasurement();
    // Stop with no measurement running: ends an active series (also during a wait). False
    // when there was none, so that Stop goes on as usual.
    bool StopBetweenMeasurements();
    // Stop, a failed send, the end: no series any more; waits and unsent chunks are cancelled.
    void Discard();

  private:
    enum class ReadMode { Command, Start };
    bool Read(const std::string& path, ReadMode mode);
    void Apply();
    Gate BeginWaits();
    void AfterUserConfirmed(uint64_t generation);
    bool BeginCountdown();
    void CountdownTick();
    void ShowCountdown();
    void ResumeStart();
    void SendNextChunk();
    void FailedChunkSend();
    void Cancel(Scheduler::TaskId& task);

    CQuorvelDoc& doc_;
    SeriesState state_;
    ManualScheduler idle_;
    SilentSound silence_;
    Scheduler* scheduler_ = &idle_;
    Sound* sound_ = &silence_;
    Scheduler::TaskId soundTask_ = Scheduler::kNoTask;
};

}  // namespace quorvel
