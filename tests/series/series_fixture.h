// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A document wired to the simulated analyzer, a virtual-time scheduler and a recording sound:
// whole series and accessory sessions run as in the window, without waiting real seconds.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "document/cquorvel_doc.h"
#include "document/doc_accessories.h"
#include "document/doc_series.h"
#include "document/scripted_operator.h"
#include "series/sim_transport.h"

namespace quorvel::test {

struct RecordingSound : Sound {
    explicit RecordingSound(const ManualScheduler& s) : scheduler(s) {}
    void Tone(int frequency, int ms) override {
        tones.emplace_back(frequency, ms);
        toneAt.push_back(scheduler.Now());
    }
    void PlayFile(const std::string& path, int ms) override {
        files.emplace_back(path, ms);
        fileAt.push_back(scheduler.Now());
    }
    const ManualScheduler& scheduler;
    std::vector<std::pair<int, int>> tones;
    std::vector<std::pair<std::string, int>> files;
    std::vector<int64_t> toneAt, fileAt;
};

struct SeriesView : View {
    explicit SeriesView(CQuorvelDoc& d) : doc(d) {}
    void SetStatusText(const std::string& text) override { status.push_back(text); }
    void LockControls(bool locked) override { this->locked = locked; }
    void RefreshMeasurementPoint(int, int) override { doc.Measurement().MeasurementRepainted(); }
    CQuorvelDoc& doc;
    std::vector<std::string> status;
    bool locked = false;
};

// A confirmation the test gives when it wants to, as the operator does with a message box
// that stays open while the window goes on.
struct SeriesOperator : ScriptedOperator {
    void ConfirmLater(const std::string& text, std::function<void()> done) override {
        confirmations.push_back(text);
        pendingConfirm = std::move(done);
    }
    void WithdrawConfirm() override { ++withdrawn; }
    std::vector<std::string> confirmations;
    std::function<void()> pendingConfirm;
    int withdrawn = 0;
};

class SeriesFixture : public testing::Test {
  public:
    SeriesFixture()
        : transport(sim::QuietCopy(sim::DefaultCell())), sound(scheduler), doc(op), view(doc) {
        doc.AddView(&view);
        doc.Measurement().SetAnalyzerTransport(&transport);
        doc.Series().SetPlatform(&scheduler, &sound);
        doc.Series().SetEndSoundPath("/usr/share/quorvel/koniec.wav");
        dir = std::filesystem::temp_directory_path() /
              ("qv_series_" + std::to_string(::getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~SeriesFixture() override {
        doc.Series().SetPlatform(nullptr, nullptr);
        doc.Measurement().SetAnalyzerTransport(nullptr);
        std::filesystem::remove_all(dir);
    }

    std::string WriteFile(const std::string& name, const std::string& text) {
        const std::filesystem::path p = dir / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    // Runs the scheduler and the analyzer side by side in 10 ms steps until done() holds or
    // limitMs of virtual time have passed.
    bool RunUntil(const std::function<bool()>& done, int64_t limitMs = 3600000) {
        for (int64_t t = 0; t < limitMs; t += 10) {
            if (done()) return true;
            scheduler.AdvanceBy(10);
            transport.Advance(10);
        }
        return done();
    }
    CurveParams& Pulse() { return doc.Measurement().MeasurementParams().pulse; }

    SeriesOperator op;
    SimTransport transport;
    ManualScheduler scheduler;
    RecordingSound sound;
    CQuorvelDoc doc;
    SeriesView view;
    std::filesystem::path dir;
};

// A staircase entry of 10 points from -100 to 100 mV with the given further pairs.
inline std::string StaircaseEntry(const std::string& pairs) {
    return "{nr2:\"2\";nr5:\"4\";nr7:\"1\";nr9:\"-100\";nr10:\"100\";nr11:\"20\";nr12:\"50\";"
           "nr13:\"20\";nr14:\"20\";nr15:\"100\";" +
           pairs + "}\n";
}

}  // namespace quorvel::test
