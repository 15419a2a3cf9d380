// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "document/doc_area.h"
#include "document/files_state.h"
#include "document/measurement_state.h"

namespace quorvel {

class FilesArea;

// The parameter sets, the analyzer link and the run (doc_measurement.cpp), reached by
// CQuorvelDoc::Measurement().
class MeasurementArea : private DocArea {
  public:
    MeasurementArea(CQuorvelDoc& doc, FilesArea& files);
    ~MeasurementArea();

    // The parameter sets, settings, link and run; created on first use. The windows and the CLI
    // read them through State() and Settings() and change them only by commands; the writable
    // forms serve the document's own areas and its tests.
    MeasurementState& Measurement();
    MeasurementSettings& MeasurementParams();
    const MeasurementState& State() { return Measurement(); }
    const MeasurementSettings& Settings() { return MeasurementParams(); }
    // A parameter dialog works on a copy of the settings and hands it back here, whatever
    // closed it: its sub-dialogs keep what they stored even when the dialog is cancelled.
    void SetMeasurementParams(const MeasurementSettings& settings);
    // The socket the analyzer link uses (not owned: it must outlive the document or be detached
    // with nullptr first; nullptr: none, every connect fails).
    void SetAnalyzerTransport(Transport* transport);
    void SetAnalyzerAddress(const std::string& host, uint16_t port);
    // Opening a parameter dialog chooses the family of the next Start, whatever closes it; the
    // linear one also writes its fixed slots into the linear set.
    void OpenPulseParams();
    void OpenLinearParams();
    // "&Start pomiaru": validates, creates the measurement curves, connects and sends the
    // parameters. True when the measurement is running.
    bool StartMeasurement();
    // "Zatrzymanie pomiaru" (Esc).
    void StopMeasurement();
    bool IsMeasuring();
    // The view drew the point it was asked to refresh; the next completed point asks again.
    void MeasurementRepainted();
    // Called by the view's repaint timer with the milliseconds since its last call: a running
    // measurement that has heard nothing from the analyzer for longer than it can explain is
    // ended as disconnected, keeping what it measured.
    void MeasurementTick(int elapsedMs);
    // Ends a running or stopped measurement whose end frame will not come, asking the save
    // question for what it measured; status is shown afterwards.
    void AbandonMeasurement(const std::string& status);
    // True when the last measurement that ended got its end frame.
    bool LastMeasurementComplete();
    // The folder of the recovery journals (the user's data folder); empty: no journal.
    void SetDataFolder(const std::string& folder);
    // Offers the curves of journals left by a measurement that never ended and restores them
    // into the store, then asks where to save them (doc_recovery.cpp). True when any were.
    bool OfferRecovery();
    // Writes the journal's buffered points when they are due (the window's tick does it; a
    // program without the tick calls it from its own loop).
    void FlushJournalIfDue();
    // The end of a measurement whose curves are saved without the save form (a series): names
    // and stamps the curves (a measurement name, `r` before a return sweep, the channel before a
    // multi-electrode curve), gives those with a measured point, and moves these into the store,
    // the last one active.
    void NameMeasurementCurves(const std::string& curveName, const std::string& comment);
    std::vector<Curve*> MeasuredCurves();
    void KeepMeasurementCurves();
    // Called by the link and the run (MeasurementEvents).
    void HandleMeasurementFrame(const uint8_t* frame);
    void HandleLinkError(const std::string& message);
    void HandleConnectionLost();
    void HandleFirstData();
    void HandlePointReady(int curve, int point);
    void HandleStatusText(const std::string& text);

  private:
    FilesArea& filesArea_;
    FilesState& files_;
    std::unique_ptr<MeasurementState> measurement_;
    int AppendCurves(const std::string& path, std::span<Curve* const> curves);
    void EndMeasurement(bool complete = false);
    void StartJournal();
    void JournalNewPoints();
    // Finishes the journal; it is deleted unless keep (curves that are still only in memory).
    void CloseJournal(bool keep);
    bool SaveMeasurement();
    void NameMeasurementCurves();
    void LeaveMeasuringMode();
};

}  // namespace quorvel
