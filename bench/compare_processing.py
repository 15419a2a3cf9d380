#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Times the processing kernels beside scipy/numpy on the same data in the same run.

Writes 10^6 noisy samples to a temporary file, runs bench_processing on them (the benchmark
reads the file named by QUORVEL_BENCH_DATA), times scipy.signal.savgol_filter (mode 'interp'),
scipy.ndimage.median_filter and the same FFT low-pass written with numpy (the end-to-end line
removed, a real transform of the padded length, the band mask, the inverse and the line added
back) on the same data and lengths, and prints the ratios: ours / theirs (below 1 is faster)
and the growth from 10^5 to 10^6. Both sides allocate the output of every call.

usage: compare_processing.py [path/to/bench_processing]
"""
import json
import os
import subprocess
import sys
import tempfile
import timeit

import numpy as np
from scipy import ndimage, signal

SIZES = (10_000, 100_000, 1_000_000)


def fft_length(n):
    # The complex length of the low-pass: half of 2^(ceil(log2 n) + 2), at least 256.
    p = int(np.ceil(np.log(n) / np.log(2.0))) + 2
    return max(256, (1 << p) // 2)


def fft_low_pass(y, x1=-500.0, x2=500.0):
    # The work LowPassFft(y, x1, x2) does, step for step: detrend, real transform of M points,
    # keep factor of every bin (the mean of the masks of k and M - k), inverse, trend back.
    n = y.size
    m = fft_length(n)
    slope = (y[0] - y[-1]) / (x1 - x2)
    line = y[0] + slope * (x2 - x1) / n * np.arange(n)
    spectrum = np.fft.rfft(y - line, n=m)
    q = m // 256
    k = np.arange(m // 2 + 1)

    def kept(bins):
        return ((bins + 1 < 10 * q) | (bins + 1 > 247 * q)).astype(float)

    spectrum *= 0.5 * (kept(k) + kept((m - k) % m))
    return np.fft.irfft(spectrum, n=m)[:n] + line


def best_ms(func, repeat=7):
    timer = timeit.Timer(func)
    number, _ = timer.autorange()
    return min(timer.repeat(repeat=repeat, number=number)) / number * 1e3


def main():
    bench = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "build", "bench", "bench_processing")
    rng = np.random.default_rng(20261218)
    data = 5.0 * np.sin(np.arange(SIZES[-1]) * 0.001) + 0.2 * rng.standard_normal(SIZES[-1])
    with tempfile.NamedTemporaryFile(suffix=".f64", delete=False) as handle:
        handle.write(data.astype("<f8").tobytes())
        path = handle.name
    try:
        env = dict(os.environ, QUORVEL_BENCH_DATA=path)
        out = subprocess.run(
            [bench, "--benchmark_format=json", "--benchmark_min_time=0.5",
             "--benchmark_filter=SavitzkyGolay_7_3|FftLowPass|MedianPlain_7/|Adaptive|Spikes|"
             "Background|PeakSearch|MedianM53|MedianPlain_21|AverageFour"],
            env=env, check=True, capture_output=True, text=True).stdout
    finally:
        os.unlink(path)
    ours = {}
    for entry in json.loads(out)["benchmarks"]:
        if entry.get("run_type") != "iteration":
            continue
        name, _, size = entry["name"].partition("/")
        unit = {"ms": 1.0, "us": 1e-3, "ns": 1e-6}[entry["time_unit"]]
        ours[(name, int(size))] = entry["real_time"] * unit

    theirs = {}
    for n in SIZES:
        y = data[:n].copy()
        theirs[("BM_SavitzkyGolay_7_3", n)] = best_ms(
            lambda: signal.savgol_filter(y, 7, 3, mode="interp"))
        theirs[("BM_MedianPlain_7", n)] = best_ms(lambda: ndimage.median_filter(y, size=7))
        theirs[("BM_FftLowPass", n)] = best_ms(lambda: fft_low_pass(y))

    print(f"{'benchmark':32} {'N':>8} {'ours ms':>10} {'scipy ms':>10} {'ratio':>7}")
    for (name, n), ms in sorted(ours.items()):
        other = theirs.get((name, n))
        ratio = f"{ms / other:7.2f}" if other else "      -"
        other_text = f"{other:10.3f}" if other else "         -"
        print(f"{name:32} {n:8d} {ms:10.3f} {other_text} {ratio}")
    print("\ngrowth from 10^5 to 10^6 (linear: 10; limit 12; FFT: N log N limit "
          f"{10 * np.log(1e6) / np.log(1e5):.1f}):")
    for name in sorted({name for name, _ in ours}):
        if (name, 100_000) in ours and (name, 1_000_000) in ours:
            print(f"  {name:32} {ours[(name, 1_000_000)] / ours[(name, 100_000)]:6.2f}")


if __name__ == "__main__":
    main()
