// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and saving a .volt file of 1000 curves x 4000 points, beside a plain write + fsync of
// the same bytes and three anchors for the read: a copy into fresh memory (which pays the page
// faults of new memory, in small pages; the store's columns take large pages where the system
// gives them), a copy into memory reused from the last pass and a plain read(2) of the file
// into reused memory. Files go to $QV_BENCH_DIR or the
// working folder, so that the write is measured on a real disk.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/curve_params.h"
#include "core/curve_store.h"
#include "files/curve_file_loader.h"
#include "files/file_io.h"
#include "files/volt_append.h"

namespace {

using namespace quorvel;

constexpr int kCurves = 1000;
constexpr int kPoints = 4000;

std::string BenchPath(const char* leaf) {
    const char* dir = std::getenv("QV_BENCH_DIR");
    return (std::filesystem::path(dir != nullptr ? dir : ".") / leaf).string();
}

struct Fixture {
    std::vector<std::unique_ptr<Curve>> curves;
    std::vector<Curve*> list;
    std::string path = BenchPath("bench_files.volt");
    FileBytes bytes;

    Fixture() {
        for (int c = 0; c < kCurves; ++c) {
            auto curve = std::make_unique<Curve>(kPoints);
            curve->SetName(std::string(1, 'k').append(
                std::to_string(c % 10)));  // names collide: suffixes are chosen
            curve->SetComment("krzywa testowa");
            curve->SetParam(slot::PointCount, kPoints);
            for (int k = 0; k < kPoints; ++k) curve->AddPoint(k * 40.0, -900 + k * 0.25, c + k);
            list.push_back(curve.get());
            curves.push_back(std::move(curve));
        }
        AppendVoltCurves(path, list, AppendMode::Replace);
        ReadWholeFile(path, bytes);
    }
};

Fixture& Data() {
    static Fixture fixture;
    return fixture;
}

void BM_SaveVolt(benchmark::State& state) {
    Fixture& f = Data();
    for (auto _ : state) {
        const AppendResult result = AppendVoltCurves(f.path, f.list, AppendMode::Replace);
        if (result.code != append_code::Ok) state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size));
}

void BM_PlainWriteFsync(benchmark::State& state) {
    Fixture& f = Data();
    const std::string path = BenchPath("bench_files_plain.bin");
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        size_t done = 0;
        while (done < f.bytes.size) {
            const ssize_t n = ::write(fd, f.bytes.data.get() + done, f.bytes.size - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        ::fsync(fd);
        ::close(fd);
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size));
}

void BM_ReadVolt(benchmark::State& state) {
    Fixture& f = Data();
    for (auto _ : state) {
        CurveStore store;
        const LoadResult result = LoadCurveFile(f.path, 0, CurveFileKind::Volt, store);
        if (result.status != LoadResult::Status::Done || store.Count() != kCurves)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(store.At(kCurves - 1));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size));
}

void BM_MemoryCopy(benchmark::State& state) {
    Fixture& f = Data();
    for (auto _ : state) {
        std::vector<uint8_t> copy(f.bytes.data.get(), f.bytes.data.get() + f.bytes.size);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size));
}

void BM_MemoryCopyWarm(benchmark::State& state) {
    Fixture& f = Data();
    std::vector<uint8_t> copy(f.bytes.size);
    for (auto _ : state) {
        std::memcpy(copy.data(), f.bytes.data.get(), f.bytes.size);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size));
}

void BM_PlainRead(benchmark::State& state) {
    Fixture& f = Data();
    std::vector<uint8_t> buffer(f.bytes.size);
    for (auto _ : state) {
        const int fd = ::open(f.path.c_str(), O_RDONLY);
        size_t done = 0;
        while (done < buffer.size()) {
            const ssize_t n = ::read(fd, buffer.data() + done, buffer.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        ::close(fd);
        if (done != buffer.size()) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size));
}

BENCHMARK(BM_SaveVolt)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWriteFsync)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadVolt)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemoryCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemoryCopyWarm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
