// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the document keeps for measuring: the parameter sets and settings, the analyzer link and
// the run, and the values of the save form at the end of a measurement.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analyzer/analyzer_link.h"
#include "analyzer/measurement_run.h"
#include "analyzer/parameter_set.h"
#include "analyzer/pulse_timing.h"
#include "analyzer/transport.h"
#include "files/measurement_journal.h"

namespace quorvel {

class MeasurementArea;

// Stands in for the socket until the program gives the document a real one: every connect fails.
class NoTransport : public Transport {
  public:
    int Connect(const std::string&, uint16_t) override { return 1; }
    void Close() override {}
    long Send(const uint8_t*, size_t) override { return -1; }
    long Read(uint8_t*, size_t) override { return 0; }
    void SetListener(TransportListener*) override {}
};

// Forwards the link's and the run's notifications to the document.
class MeasurementEvents : public LinkEvents, public RunObserver {
  public:
    explicit MeasurementEvents(MeasurementArea& doc) : doc_(doc) {}
    void OnFrame(const uint8_t* frame) override;
    void OnSendError(int error) override;
    void OnReadError(int error) override;
    void OnConnectionLost() override;
    void OnFirstData() override;
    void OnPointReady(int curve, int point) override;
    void OnStatusText(const std::string& text) override;

  private:
    MeasurementArea& doc_;
};

struct MeasurementState {
    MeasurementState(MeasurementArea& doc, CurveStore& store);
    // Points the link at another transport (not owned); nullptr goes back to none. The current
    // connection, if any, is closed.
    void UseTransport(Transport* transport);

    MeasurementSettings settings;
    PulseTimingMemory timing;
    MeasurementEvents events;
    NoTransport noTransport;
    std::unique_ptr<AnalyzerLink> link;
    MeasurementRun run;
    // The potential program of the next pulse start (a series entry with a program); empty
    // otherwise.
    std::vector<int16_t> program;
    // Set while the end sequence asks and saves, so frames arriving meanwhile are not used.
    bool finishing = false;
    // Set while Start sends the parameters, whose failure Start handles itself.
    bool starting = false;
    // Set while restored curves are saved: they keep the date of their measurement.
    bool recovering = false;
    // Milliseconds of the running measurement since the last frame, and how many it can
    // explain (set at Start from its parameters).
    int64_t silentMs = 0;
    int64_t silenceLimitMs = 0;
    // A stopped measurement whose end frame has not come yet still holds the measurement list.
    bool stoppedAwaitingEnd = false;
    // The save form's values: proposed at the next end of a measurement (the file proposed is
    // defaultCurveFile, or the file last written when it is empty).
    std::string measurementName;
    std::string measurementComment;
    std::string defaultCurveFile;
    // The recovery journal of the running measurement and the points of each curve already in
    // it; dataFolder empty keeps no journal.
    std::string dataFolder;
    JournalWriter journal;
    std::vector<int> journaled;
    // Whether the last measurement that ended had its end frame.
    bool lastComplete = true;
};

}  // namespace quorvel
