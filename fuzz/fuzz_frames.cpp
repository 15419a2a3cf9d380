// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes through the link's framing into a running measurement. The first bytes
// choose the measurement (technique, sampling, sweep, channels, raw data); the rest arrive in
// reads of varying size. Then the measurement ends as the document ends it, whether or not an
// end frame came: the curves with points are stamped, cut to the points measured, saved to a
// curve file and read back.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analyzer/analyzer_link.h"
#include "analyzer/measurement_run.h"
#include "analyzer/parameter_set.h"
#include "core/curve_store.h"
#include "files/curve_file_loader.h"
#include "files/volt_append.h"

namespace {

using namespace quorvel;

class BytesTransport : public Transport {
  public:
    BytesTransport(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    int Connect(const std::string&, uint16_t) override { return 0; }
    void Close() override {}
    long Send(const uint8_t*, size_t size) override { return static_cast<long>(size); }
    long Read(uint8_t* out, size_t maxSize) override {
        // Reads of 1..maxSize bytes, chosen by the data itself, so frames split anywhere.
        if (offset_ >= size_) return 0;
        const size_t want = std::min<size_t>(maxSize, 1 + data_[offset_] % 64);
        const size_t n = std::min(want, size_ - offset_);
        std::copy_n(data_ + offset_, n, out);
        offset_ += n;
        return static_cast<long>(n);
    }
    void SetListener(TransportListener*) override {}
    bool Done() const { return offset_ >= size_; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t offset_ = 0;
};

struct Sink : LinkEvents, RunObserver {
    explicit Sink(MeasurementRun& r) : run(r) {}
    void OnFrame(const uint8_t* frame) override {
        if (run.OnFrame(frame)) ++ends;
    }
    void OnPointReady(int, int) override { run.ClearRedrawPending(); }
    MeasurementRun& run;
    int ends = 0;
};

// The save path of the end of a measurement: every measured point must read back.
void SaveAndReadBack(const std::vector<Curve*>& curves) {
    if (curves.empty()) return;
    static const std::string path = "/tmp/fuzz_frames_" + std::to_string(::getpid()) + ".volt";
    std::vector<int> counts;
    for (const Curve* c : curves) counts.push_back(c->GetCount());
    const AppendResult saved = AppendVoltCurves(path, curves, AppendMode::Replace);
    if (saved.code != append_code::Ok) __builtin_trap();
    CurveStore store;
    if (LoadCurveFile(path, 0, CurveFileKind::Volt, store).status != LoadResult::Status::Done)
        __builtin_trap();
    if (store.Count() != static_cast<int>(curves.size())) __builtin_trap();
    for (int k = 0; k < store.Count(); ++k) {
        if (store.At(k)->GetCount() != counts[static_cast<size_t>(k)]) __builtin_trap();
    }
    ::unlink(path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const bool linear = data[0] & 1;
    CurveParams p = linear ? DefaultLinearSet() : DefaultPulseSet();
    p[slot::StartPotential] = -50;
    p[slot::EndPotential] = 50;
    if (linear) {
        p[slot::StepOrRate] = 8 + data[1] % 5;
        p[slot::SweepMode] = data[2] % 3;
        p[slot::Averaging] = 1 + data[3] % 3;
        p[slot::StartPotentialOption] = (data[2] >> 2) & 1;
        p[slot::PulseAmplitude] = (data[3] >> 2) % 100 - 50;
        int flag = 0;
        if (!DeriveLinearSet(p, DefaultPulseSet(), flag)) return 0;
    } else {
        p[slot::Technique] = data[1] % 4;
        p[slot::Sampling] = (data[1] >> 2) & 1;
        p[slot::RawDataFlag] = (data[1] >> 3) & 1;
        p[slot::SweepMode] = (data[1] >> 4) & 1;
        p[slot::StepOrRate] = 1 + data[2] % 20;
        p[slot::PulseTime] = 1 + data[3] % 30;
        p[slot::WaitTime] = (data[3] >> 5) * 3;
        if (data[2] & 0x80) {
            p[slot::Electrode] = electrode::MultiElectrode;
            p[slot::ChannelMask] = data[3];
        }
        if (!DerivePulseSet(p)) return 0;
    }
    CurveStore store;
    MeasurementRun run(store);
    Sink sink(run);
    run.SetObserver(&sink);
    if (!run.CreateCurves(p, linear ? family::Linear : family::Pulse, {})) return 0;
    run.Begin();
    run.SetRunning(true);
    BytesTransport transport(data + 4, size - 4);
    AnalyzerLink link(transport);
    link.SetEvents(&sink);
    link.EnsureConnected();
    while (!transport.Done()) link.OnReadable();
    std::vector<Curve*> measured;
    for (int k = 0; k < run.CurveCount(); ++k) {
        Curve& c = *run.CurveAt(k);
        if (c.GetCount() > c.Capacity()) __builtin_trap();
        if (c.GetCount() == 0) continue;
        c.StampDateTime();
        if (c.GetCount() < c.GetParam(slot::PointCount)) c.SetParam(slot::PointCount, c.GetCount());
        measured.push_back(&c);
    }
    SaveAndReadBack(measured);
    return 0;
}
