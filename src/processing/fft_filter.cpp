// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/fft_filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvel {

namespace {

using Complex = std::complex<double>;

// Sub-transforms up to this many points are done stage after stage while they sit in cache;
// larger ones do their one outer stage over the whole span and recurse.
constexpr size_t kCacheBlock = 2048;

// exp(-2 pi i k / length) for any k < length from two short tables of exact values, one complex
// product per look-up.
class TwiddleSource {
  public:
    explicit TwiddleSource(size_t length) {
        const double theta = -2.0 * std::numbers::pi / static_cast<double>(length);
        while ((size_t{1} << shift_) * (size_t{1} << shift_) < length) ++shift_;
        const size_t fine = size_t{1} << shift_;
        fine_.resize(fine);
        coarse_.resize(length / fine + 1);
        for (size_t k = 0; k < fine; ++k)
            fine_[k] = std::polar(1.0, theta * static_cast<double>(k));
        for (size_t k = 0; k < coarse_.size(); ++k)
            coarse_[k] = std::polar(1.0, theta * static_cast<double>(k * fine));
    }
    Complex operator()(size_t k) const {
        const Complex c = coarse_[k >> shift_];
        const Complex f = fine_[k & (fine_.size() - 1)];
        return {c.real() * f.real() - c.imag() * f.imag(),
                c.real() * f.imag() + c.imag() * f.real()};
    }

  private:
    int shift_ = 0;
    std::vector<Complex> fine_;
    std::vector<Complex> coarse_;
};

// Twiddles of every radix-2 stage of an n-point transform, stage of half-size h at [h, 2h):
// entry h + j is exp(-pi i j / h). Kept per thread for the last length used.
const std::vector<Complex>& StageTwiddles(size_t n) {
    thread_local std::vector<Complex> table;
    thread_local size_t tableLength = 0;
    if (tableLength == n) return table;
    table.assign(std::max<size_t>(n, 2), Complex(1.0, 0.0));
    if (n >= 2) {
        const TwiddleSource source(n);
        const size_t top = n / 2;
        for (size_t j = 0; j < top; ++j) table[top + j] = source(j);
        for (size_t h = top / 2; h >= 1; h /= 2)
            for (size_t j = 0; j < h; ++j) table[h + j] = table[2 * h + 2 * j];
    }
    tableLength = n;
    return table;
}

inline Complex Mul(Complex a, Complex w, double s) {
    const double wi = s * w.imag();
    return {a.real() * w.real() - a.imag() * wi, a.real() * wi + a.imag() * w.real()};
}

// Decimation in frequency: natural order in, bit-reversed order out. s = +1 for the kernel
// exp(-2 pi i jk / n), -1 for exp(+2 pi i jk / n).
void DifStage(Complex* a, size_t n, size_t h, const Complex* tw, double s) {
    const Complex* w = tw + h;
    for (size_t start = 0; start < n; start += 2 * h) {
        Complex* lo = a + start;
        Complex* hi = lo + h;
        for (size_t j = 0; j < h; ++j) {
            const Complex u = lo[j];
            const Complex v = hi[j];
            lo[j] = {u.real() + v.real(), u.imag() + v.imag()};
            hi[j] = Mul({u.real() - v.real(), u.imag() - v.imag()}, w[j], s);
        }
    }
}

void Dif(Complex* a, size_t n, const Complex* tw, double s) {
    if (n <= kCacheBlock) {
        for (size_t h = n / 2; h >= 1; h /= 2) DifStage(a, n, h, tw, s);
        return;
    }
    DifStage(a, n, n / 2, tw, s);
    Dif(a, n / 2, tw, s);
    Dif(a + n / 2, n / 2, tw, s);
}

// Decimation in time: bit-reversed order in, natural order out.
void DitStage(Complex* a, size_t n, size_t h, const Complex* tw, double s) {
    const Complex* w = tw + h;
    for (size_t start = 0; start < n; start += 2 * h) {
        Complex* lo = a + start;
        Complex* hi = lo + h;
        for (size_t j = 0; j < h; ++j) {
            const Complex u = lo[j];
            const Complex v = Mul(hi[j], w[j], s);
            lo[j] = {u.real() + v.real(), u.imag() + v.imag()};
            hi[j] = {u.real() - v.real(), u.imag() - v.imag()};
        }
    }
}

void Dit(Complex* a, size_t n, const Complex* tw, double s) {
    if (n <= kCacheBlock) {
        for (size_t h = 1; h < n; h *= 2) DitStage(a, n, h, tw, s);
        return;
    }
    Dit(a, n / 2, tw, s);
    Dit(a + n / 2, n / 2, tw, s);
    DitStage(a, n, n / 2, tw, s);
}

// Reverses the lowest `bits` bits of k.
size_t ReverseBits(size_t k, int bits) {
    size_t r = 0;
    for (int b = 0; b < bits; ++b) {
        r = (r << 1) | (k & 1);
        k >>= 1;
    }
    return r;
}

class BitReverser {
  public:
    explicit BitReverser(size_t n) {
        while ((size_t{1} << bits_) < n) ++bits_;
        low_ = bits_ / 2;
        const size_t lowSize = size_t{1} << low_;
        const size_t highSize = size_t{1} << (bits_ - low_);
        lowTable_.resize(lowSize);
        highTable_.resize(highSize);
        for (size_t k = 0; k < lowSize; ++k) lowTable_[k] = ReverseBits(k, low_) << (bits_ - low_);
        for (size_t k = 0; k < highSize; ++k) highTable_[k] = ReverseBits(k, bits_ - low_);
    }
    size_t operator()(size_t k) const {
        return lowTable_[k & (lowTable_.size() - 1)] | highTable_[k >> low_];
    }

  private:
    int bits_ = 0;
    int low_ = 0;
    std::vector<size_t> lowTable_;
    std::vector<size_t> highTable_;
};

bool IsPowerOfTwo(size_t n) {
    return n != 0 && (n & (n - 1)) == 0;
}

size_t NextPowerOfTwo(size_t n) {
    size_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

// Keep factor of bin k of a real signal: the cleared band 10q-1 .. 247q-1 is not symmetric, so
// the real part of the filtered signal sees the mean of the masks of bins k and M - k.
double KeepFactor(size_t k, size_t complexLength) {
    const size_t q = complexLength / 256;
    auto kept = [&](size_t bin) { return bin + 1 < 10 * q || bin + 1 > 247 * q; };
    const size_t mirror = (complexLength - k) % complexLength;
    return 0.5 * ((kept(k) ? 1.0 : 0.0) + (kept(mirror) ? 1.0 : 0.0));
}

}  // namespace

void Fft(std::span<Complex> data, int sign) {
    const size_t n = data.size();
    if (n < 2) return;
    Dif(data.data(), n, StageTwiddles(n).data(), sign > 0 ? -1.0 : 1.0);
    const BitReverser reverse(n);
    for (size_t i = 0; i < n; ++i) {
        const size_t j = reverse(i);
        if (i < j) std::swap(data[i], data[j]);
    }
}

size_t FftLength(size_t count) {
    if (count == 0) return 256;
    const int p =
        static_cast<int>(std::ceil(std::log(static_cast<double>(count)) / std::log(2.0))) + 2;
    const size_t complexLength = (size_t{1} << p) / 2;
    return std::max<size_t>(complexLength, 256);
}

size_t FftRecordLength(size_t recordLength) {
    size_t complexLength = recordLength <= 250 ? 256 : recordLength <= 500 ? 512 : 1024;
    if (recordLength > complexLength) complexLength = NextPowerOfTwo(recordLength);
    return complexLength;
}

void LowPassFft(std::span<double> y, double x1, double x2, size_t complexLength) {
    const size_t count = y.size();
    if (count == 0) return;
    if (!IsPowerOfTwo(complexLength) || complexLength < 256) complexLength = FftLength(count);
    complexLength = std::max(complexLength, NextPowerOfTwo(count));
    if (x1 == x2) {
        x1 = 1.0;
        x2 = static_cast<double>(count);
    }
    const bool detrend = x1 != x2;
    double a = 0.0;
    double b = 0.0;
    double dx = 0.0;
    if (detrend) {
        b = (y[0] - y[count - 1]) / (x1 - x2);
        a = y[0] - b * x1;
        dx = (x2 - x1) / static_cast<double>(count);
    }
    auto line = [&](size_t k) { return a + b * (x1 + static_cast<double>(k) * dx); };

    // The signal is real, so the transform of M real points is done as one of M/2 complex
    // points (even samples in the real part, odd in the imaginary part).
    const size_t half = complexLength / 2;
    std::vector<Complex> z(half);
    auto sample = [&](size_t k) {
        if (k >= count) return 0.0;
        return detrend ? y[k] - line(k) : y[k];
    };
    for (size_t n = 0; n < half; ++n) z[n] = Complex(sample(2 * n), sample(2 * n + 1));
    // Forward transform into bit-reversed order, mask, and inverse transform back to natural
    // order: no reordering pass is needed in between.
    const std::vector<Complex>& stages = StageTwiddles(half);
    Dif(z.data(), half, stages.data(), 1.0);

    const TwiddleSource w(complexLength);  // exp(-2 pi i k / M)
    auto spectrum = [&](Complex p, Complex q, size_t bin) {
        // X_bin from Z_bin (p) and Z_{M/2-bin} (q).
        const Complex even = 0.5 * (p + std::conj(q));
        const Complex odd = Complex(0.0, -0.5) * (p - std::conj(q));
        return even + Mul(odd, w(bin), 1.0);
    };
    auto fold = [&](Complex xk, Complex xm, size_t bin) {
        // Z'_bin of the inverse from X_bin (xk) and X_{M/2-bin} (xm).
        const Complex even = 0.5 * (xk + std::conj(xm));
        const Complex odd = Mul(0.5 * (xk - std::conj(xm)), w(bin), -1.0);
        return even + Complex(-odd.imag(), odd.real());
    };
    const BitReverser reverse(half);
    for (size_t i = 0; i < half; ++i) {
        const size_t k = reverse(i);
        const size_t km = (half - k) & (half - 1);
        if (k > km) continue;  // each pair of bins k, M/2 - k once
        const size_t j = reverse(km);
        const Complex zk = z[i];
        const Complex zm = z[j];
        const Complex xk = spectrum(zk, zm, k) * KeepFactor(k, complexLength);
        const Complex xm = spectrum(zm, zk, half - k) * KeepFactor(half - k, complexLength);
        z[i] = fold(xk, xm, k);
        if (j != i) z[j] = fold(xm, xk, km);
    }
    Dit(z.data(), half, stages.data(), -1.0);
    const double scale = 1.0 / static_cast<double>(half);
    for (size_t k = 0; k < count; ++k) {
        const double value = (k % 2 == 0 ? z[k / 2].real() : z[k / 2].imag()) * scale;
        y[k] = detrend ? value + line(k) : value;
    }
}

void LowPassFft(std::span<double> y, double x1, double x2) {
    LowPassFft(y, x1, x2, FftLength(y.size()));
}

void LowPassFftRecords(std::span<double> y, size_t recordLength, double x1, double x2) {
    if (recordLength == 0) recordLength = y.size();
    // No record holds more points than the curve, so a record length read from a damaged
    // parameter slot must not size the transform beyond what the curve needs.
    const size_t complexLength =
        FftRecordLength(std::min(recordLength, std::max<size_t>(y.size(), 1024)));
    for (size_t start = 0; start < y.size(); start += recordLength) {
        const size_t length = std::min(recordLength, y.size() - start);
        LowPassFft(y.subspan(start, length), x1, x2, complexLength);
    }
}

}  // namespace quorvel
