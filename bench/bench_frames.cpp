// SPDX-License-Identifier: GPL-3.0-or-later
// Frame handling throughput: bytes of recorded-like frames pass the link's framing and the run's
// accumulation and point conversion. The "ratio" counter is the handling time of one frame over
// the real time that frame covers; the goal is below 0.001.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "analyzer/analyzer_link.h"
#include "analyzer/measurement_run.h"
#include "analyzer/parameter_set.h"
#include "document/cquorvel_doc.h"

namespace quorvel {
namespace {

// Serves a prepared byte stream in socket-sized reads.
class StreamTransport : public Transport {
  public:
    int Connect(const std::string&, uint16_t) override { return 0; }
    void Close() override {}
    long Send(const uint8_t*, size_t size) override { return static_cast<long>(size); }
    long Read(uint8_t* data, size_t maxSize) override {
        const size_t n = std::min(maxSize, bytes.size() - offset);
        std::copy_n(bytes.data() + offset, n, data);
        offset += n;
        return static_cast<long>(n);
    }
    void SetListener(TransportListener* l) override { listener = l; }
    std::vector<uint8_t> bytes;
    size_t offset = 0;
    TransportListener* listener = nullptr;
};

struct RunSink : LinkEvents, RunObserver {
    explicit RunSink(MeasurementRun& r) : run(r) {}
    void OnFrame(const uint8_t* frame) override { run.OnFrame(frame); }
    // The view draws at once, so every point asks for its refresh: the busiest path.
    void OnPointReady(int, int) override { run.ClearRedrawPending(); }
    MeasurementRun& run;
};

void Report(benchmark::State& state, int64_t frames, std::chrono::nanoseconds elapsed,
            double frameMs) {
    state.SetItemsProcessed(frames);
    const double nsPerFrame = static_cast<double>(elapsed.count()) / static_cast<double>(frames);
    state.counters["ns_per_frame"] = nsPerFrame;
    state.counters["frame_ms"] = frameMs;
    state.counters["ratio"] = nsPerFrame / (frameMs * 1e6);
}

void Append(std::vector<uint8_t>& out, const protocol::FrameBytes& f) {
    out.insert(out.end(), f.begin(), f.end());
}

// Feeds the whole recorded stream through a fresh link and run per iteration; only the frame
// handling itself is timed.
void TimeFrameHandling(benchmark::State& state, const CurveParams& p, int runFamily,
                       StreamTransport& transport, double realMsPerFrame) {
    const size_t frames = transport.bytes.size() / protocol::kFrameSize;
    int64_t handled = 0;
    std::chrono::nanoseconds elapsed{0};
    for (auto _ : state) {
        state.PauseTiming();
        CurveStore store;
        MeasurementRun run(store);
        RunSink sink(run);
        run.SetObserver(&sink);
        run.CreateCurves(p, runFamily, {});
        run.Begin();
        run.SetRunning(true);
        AnalyzerLink link(transport);
        link.SetEvents(&sink);
        link.EnsureConnected();
        transport.offset = 0;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        while (transport.offset < transport.bytes.size()) link.OnReadable();
        elapsed += std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(run.CurveAt(run.CurveCount() - 1)->GetCount());
        handled += static_cast<int64_t>(frames);
    }
    Report(state, handled, elapsed, realMsPerFrame);
}

// Multi-electrode differential pulse, 8 channels, tp = 20 ms: the analyzer sends one frame of
// 20 samples per channel and point; 8 frames together cover 20 ms.
void BM_PulseFrames8Channels(benchmark::State& state) {
    CurveParams p = DefaultPulseSet();
    p[slot::Technique] = technique::DifferentialPulse;
    p[slot::Electrode] = electrode::MultiElectrode;
    p[slot::ChannelMask] = 0xFF;
    p[slot::StartPotential] = -1000;
    p[slot::EndPotential] = 1000;
    p[slot::StepOrRate] = 2;  // 1000 points per channel
    DerivePulseSet(p);
    const int points = p[slot::PointCount];
    const int tp = p[slot::PulseTime];
    StreamTransport transport;
    Append(transport.bytes, protocol::EncodeZeroLevel(12));
    std::vector<int16_t> samples(static_cast<size_t>(tp));
    for (int i = 0; i < tp; ++i)
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(1000 + 37 * i);
    for (int j = 0; j < points; ++j) {
        for (int k = 0; k < 8; ++k)
            Append(transport.bytes, protocol::EncodePulseSamples(false, j, k, samples));
    }
    Append(transport.bytes, protocol::EncodePulseSamples(true, points, 7, {}));
    // Real time per frame: each point takes tp ms on all 8 channels at once.
    TimeFrameHandling(state, p, family::Pulse, transport, static_cast<double>(tp) / 8.0);
}
BENCHMARK(BM_PulseFrames8Channels)->Unit(benchmark::kMillisecond);

// Linear sweep at 2 V/s (1 ms per point): six records per frame cover 6 ms.
void BM_LinearFrames(benchmark::State& state) {
    CurveParams p = DefaultLinearSet();
    p[slot::Technique] = technique::LinearSweep;
    p[slot::StepOrRate] = 12;
    p[slot::StartPotential] = -2000;
    p[slot::EndPotential] = 2000;
    p[slot::SweepMode] = sweep::Cyclic;
    int flag = 0;
    DeriveLinearSet(p, DefaultPulseSet(), flag);
    const int points = p[slot::PointCount];
    StreamTransport transport;
    Append(transport.bytes, protocol::EncodeLinearZeroLevel(12));
    std::vector<protocol::LinearRecord> records;
    for (int k = 0; k < 2; ++k) {
        for (int j = 0; j < points; ++j) {
            records.push_back({k, j, 1000 + j});
            if (records.size() == protocol::kMaxLinearRecords) {
                Append(transport.bytes, protocol::EncodeLinearSamples(false, 0, records));
                records.clear();
            }
        }
    }
    Append(transport.bytes, protocol::EncodeLinearSamples(true, 0, records));
    TimeFrameHandling(state, p, family::Linear, transport, 6.0);
}
BENCHMARK(BM_LinearFrames)->Unit(benchmark::kMillisecond);

// Answers every question with No: the measurement's end asks whether to save.
class NoOperator : public Operator {
  public:
    void ShowMessage(const std::string&, const std::string&) override {}
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
};

// The 8-channel pulse measurement through the whole document, with the recovery journal
// (argument 1) or without it (0): the difference of the two ratios is the journal's cost.
void BM_DocumentFrames8Channels(benchmark::State& state) {
    const bool journal = state.range(0) != 0;
    const std::string folder = (std::filesystem::temp_directory_path() /
                                ("qv_bench_journal_" + std::to_string(::getpid())))
                                   .string();
    auto configure = [](CurveParams& p) {
        p[slot::Technique] = technique::DifferentialPulse;
        p[slot::Electrode] = electrode::MultiElectrode;
        p[slot::ChannelMask] = 0xFF;
        p[slot::StartPotential] = -1000;
        p[slot::EndPotential] = 1000;
        p[slot::StepOrRate] = 2;  // 1000 points per channel
    };
    CurveParams derived = DefaultPulseSet();
    configure(derived);
    DerivePulseSet(derived);
    const int points = derived[slot::PointCount];
    const int tp = derived[slot::PulseTime];
    StreamTransport transport;
    Append(transport.bytes, protocol::EncodeZeroLevel(12));
    const std::vector<int16_t> samples(static_cast<size_t>(tp), 1000);
    for (int j = 0; j < points; ++j) {
        for (int k = 0; k < 8; ++k)
            Append(transport.bytes, protocol::EncodePulseSamples(false, j, k, samples));
    }
    Append(transport.bytes, protocol::EncodePulseSamples(true, points, 7, {}));
    const size_t frames = transport.bytes.size() / protocol::kFrameSize;
    int64_t handled = 0;
    std::chrono::nanoseconds elapsed{0};
    for (auto _ : state) {
        state.PauseTiming();
        NoOperator op;
        CQuorvelDoc doc(op);
        doc.Measurement().SetAnalyzerTransport(&transport);
        if (journal) doc.Measurement().SetDataFolder(folder);
        configure(doc.Measurement().MeasurementParams().pulse);
        if (!doc.Measurement().StartMeasurement()) {
            state.SkipWithError("the measurement did not start");
            break;
        }
        transport.offset = 0;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        while (transport.offset < transport.bytes.size()) transport.listener->OnReadable();
        elapsed += std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(doc.Measurement().IsMeasuring());
        handled += static_cast<int64_t>(frames);
        state.PauseTiming();
        doc.Measurement().SetAnalyzerTransport(nullptr);
        state.ResumeTiming();
    }
    std::filesystem::remove_all(folder);
    Report(state, handled, elapsed, static_cast<double>(tp) / 8.0);
}
BENCHMARK(BM_DocumentFrames8Channels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel

BENCHMARK_MAIN();
