// SPDX-License-Identifier: GPL-3.0-or-later
// Appending one curve (2000 points, 48 KB) to .volt files of 1 MB to 256 MB: the in-place
// append beside a save that writes the whole file anew (what every append cost when the file
// was rewritten through a temporary copy). The append should cost the same at every size;
// the rewrite grows with the file. Files go to $QV_BENCH_DIR or the working folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/curve_params.h"
#include "files/volt_append.h"

namespace {

using namespace quorvel;

constexpr int kPoints = 2000;

std::string BenchPath(const char* leaf) {
    const char* dir = std::getenv("QV_BENCH_DIR");
    return (std::filesystem::path(dir != nullptr ? dir : ".") / leaf).string();
}

std::unique_ptr<Curve> MakeCurve(int i) {
    auto curve = std::make_unique<Curve>(kPoints);
    curve->SetName("k" + std::to_string(i));
    curve->SetParam(slot::PointCount, kPoints);
    for (int k = 0; k < kPoints; ++k) curve->AddPoint(k * 40.0, -900 + k * 0.25, i + k);
    return curve;
}

// A file of about megabytes MB: curves of 48 KB each.
std::vector<std::unique_ptr<Curve>> Filling(int64_t megabytes) {
    std::vector<std::unique_ptr<Curve>> curves;
    const int64_t count = megabytes * (1 << 20) / (kPoints * 24);
    for (int64_t i = 0; i < count; ++i) curves.push_back(MakeCurve(static_cast<int>(i)));
    return curves;
}

void BM_AppendInPlace(benchmark::State& state) {
    const std::string path = BenchPath("bench_append.volt");
    {
        auto curves = Filling(state.range(0));
        std::vector<Curve*> list;
        for (auto& c : curves) list.push_back(c.get());
        AppendVoltCurves(path, list, AppendMode::Replace);
    }
    const auto size = std::filesystem::file_size(path);
    auto extra = MakeCurve(-1);
    Curve* one[] = {extra.get()};
    for (auto _ : state) {
        if (AppendVoltCurves(path, one).code != append_code::Ok) state.SkipWithError("append");
        state.PauseTiming();
        // Back to the same size, so every round appends to the same file.
        extra->SetName("k-1");
        std::vector<uint8_t> header(4);
        {
            FILE* f = std::fopen(path.c_str(), "r+b");
            std::fread(header.data(), 1, 4, f);
            int32_t count = 0;
            std::memcpy(&count, header.data(), 4);
            --count;
            std::fseek(f, 0, SEEK_SET);
            std::fwrite(&count, 4, 1, f);
            std::fclose(f);
        }
        std::filesystem::resize_file(path, size);
        state.ResumeTiming();
    }
    state.counters["file_MB"] = static_cast<double>(size) / (1 << 20);
    std::filesystem::remove(path);
}

void BM_RewriteWholeFile(benchmark::State& state) {
    const std::string path = BenchPath("bench_rewrite.volt");
    auto curves = Filling(state.range(0));
    curves.push_back(MakeCurve(-1));
    std::vector<Curve*> list;
    for (auto& c : curves) list.push_back(c.get());
    for (auto _ : state) {
        if (AppendVoltCurves(path, list, AppendMode::Replace).code != append_code::Ok)
            state.SkipWithError("rewrite");
    }
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    std::filesystem::remove(path);
}

BENCHMARK(BM_AppendInPlace)->Arg(1)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RewriteWholeFile)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
