// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The recovery journal of a running measurement: the curves' parameters and every measured
// point are appended to a file in the user's data folder, so that a crash, a kill or a power
// cut loses at most the last second of a measurement. The layout is in docs/file-formats.md.

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/curve_params.h"

namespace quorvel {

// The user's data folder as the desktop program's settings place it: XDG_DATA_HOME, or
// HOME/.local/share, then the program's folder. Empty when neither variable is set.
std::string UserDataFolder(const char* xdgDataHome, const char* home);
// The journal of a new measurement in folder: a name no other measurement uses.
std::string NewJournalPath(const std::string& folder);
// The journals found in folder whose writer is gone (a live measurement keeps its own locked).
std::vector<std::string> AbandonedJournals(const std::string& folder);

class JournalWriter {
  public:
    JournalWriter() = default;
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // Creates the file (and its folder) and writes the header; false when that fails, and the
    // writer then ignores everything until the next Open.
    bool Open(const std::string& path);
    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }

    void AddCurve(int curve, const CurveParams& params);
    void AddPoint(int curve, int index, double time, double potential, double current);
    // Hands what is buffered to the system when the last hand-over is a quarter of a second old
    // or the buffer is large.
    void FlushIfDue();
    void Flush();
    // Flushes, forces the file to the disk and closes it; the file stays.
    bool Finish();
    // Closes and deletes the file.
    void Remove();

  private:
    void Record(uint8_t type, const uint8_t* payload, size_t size);

    int fd_ = -1;
    bool failed_ = false;
    std::string path_;
    std::vector<uint8_t> buffer_;
    std::chrono::steady_clock::time_point lastFlush_;
};

struct JournalCurve {
    CurveParams params{};
    std::vector<double> time;
    std::vector<double> potential;
    std::vector<double> current;
};

// The curves of a journal's bytes, in order; reading stops at the first record that is torn,
// damaged or does not fit what came before, keeping everything before it.
std::vector<JournalCurve> ReadJournal(std::span<const uint8_t> bytes);
// The same from a file; empty when it cannot be read.
std::vector<JournalCurve> ReadJournalFile(const std::string& path);

}  // namespace quorvel
