// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/median_filter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace quorvel {

namespace {

// Median of three, the upper middle being the middle for three values.
inline double Median3(double a, double b, double c) {
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Running median by a sorted window: each step removes the value that leaves and inserts the
// one that enters, so a point costs O(h) moves instead of a sort.
void SlidingMedian(std::span<const double> in, std::span<double> out, int h) {
    const int n = static_cast<int>(in.size());
    std::vector<double> window;
    window.reserve(2 * h + 1);
    auto insert = [&](double v) {
        window.insert(std::upper_bound(window.begin(), window.end(), v), v);
    };
    auto erase = [&](double v) {
        auto it = std::lower_bound(window.begin(), window.end(), v);
        // Values that do not compare equal to themselves (NaN) are found by their bits.
        if (it == window.end() || std::bit_cast<uint64_t>(*it) != std::bit_cast<uint64_t>(v)) {
            it = std::find_if(window.begin(), window.end(), [&](double w) {
                return std::bit_cast<uint64_t>(w) == std::bit_cast<uint64_t>(v);
            });
        }
        if (it != window.end()) window.erase(it);
    };
    for (int j = 0; j <= std::min(h, n - 1); ++j) insert(in[j]);
    for (int p = 0; p < n; ++p) {
        out[p] = window[window.size() / 2];
        if (p - h >= 0) erase(in[p - h]);
        if (p + h + 1 < n) insert(in[p + h + 1]);
    }
}

}  // namespace

void MedianPass(std::span<const double> in, std::span<double> out, int halfWidth) {
    const size_t n = in.size();
    if (n == 0) return;
    if (halfWidth <= 0 || n == 1) {
        std::copy(in.begin(), in.end(), out.begin());
        return;
    }
    if (halfWidth == 1) {
        // Two-value end windows take the upper value.
        out[0] = std::max(in[0], in[1]);
        for (size_t p = 1; p + 1 < n; ++p) out[p] = Median3(in[p - 1], in[p], in[p + 1]);
        out[n - 1] = std::max(in[n - 2], in[n - 1]);
        return;
    }
    SlidingMedian(in, out, halfWidth);
}

void SmoothMedianValues(std::span<double> y, int kind, int aperture) {
    std::array<int, 3> passes{};
    int passCount = 0;
    switch (kind) {
        case median_kind::Plain:
            passes = {aperture / 2, 0, 0};
            passCount = 1;
            break;
        case median_kind::M33:
            passes = {1, 1, 0};
            passCount = 2;
            break;
        case median_kind::M333:
            passes = {1, 1, 1};
            passCount = 3;
            break;
        case median_kind::M53:
            passes = {1, 2, 0};
            passCount = 2;
            break;
        case median_kind::M35:
            passes = {2, 1, 0};
            passCount = 2;
            break;
        default:
            return;
    }
    std::vector<double> work(y.size());
    for (int pass = 0; pass < passCount; ++pass) {
        MedianPass(y, work, passes[pass]);
        std::copy(work.begin(), work.end(), y.begin());
    }
}

std::string MedianKindLabel(int kind) {
    switch (kind) {
        case median_kind::Plain:
            return "mediana zwykla, apertura = ";
        case median_kind::M33:
            return "mediana iterowana M33";
        case median_kind::M333:
            return "mediana iterowana M333";
        case median_kind::M53:
            return "mediana iterowana M53";
        case median_kind::M35:
            return "mediana iterowana M35";
        default:
            return "";
    }
}

}  // namespace quorvel
