// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>
#include <span>
#include <vector>

namespace quorvel {

// In-place radix-2 complex FFT of a power-of-two length, unnormalised. sign +1 uses the kernel
// exp(+2 pi i jk / M), sign -1 exp(-2 pi i jk / M).
void Fft(std::span<std::complex<double>> data, int sign);

// Complex length used by the low-pass for a curve of count points: half of
// 2^(ceil(log2 count) + 2), but at least 256 so the band of 256ths is never empty.
size_t FftLength(size_t count);

// Complex length for one CGMDE i-t record of recordLength points: 256, 512 or 1024 by the record
// length, and the smallest power of two holding the record when it is longer than that.
size_t FftRecordLength(size_t recordLength);

// Low-pass of the values in place: the line through the end values (abscissas x1..x2, or 1..N
// when x1 == x2) is removed, the zero-padded signal of complexLength points is transformed, the
// bins 10q - 1 .. 247q - 1 (q = complexLength / 256) are cleared, and the line is added back.
void LowPassFft(std::span<double> y, double x1, double x2, size_t complexLength);

// Low-pass of a whole curve with its own length rule.
void LowPassFft(std::span<double> y, double x1, double x2);

// Low-pass of each record of recordLength points separately (the last may be shorter).
void LowPassFftRecords(std::span<double> y, size_t recordLength, double x1, double x2);

}  // namespace quorvel
