// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>

namespace quorvel {

// Kinds of median smoothing: the plain median of an aperture and the iterated small medians.
namespace median_kind {
inline constexpr int Plain = 0;
inline constexpr int M33 = 1;
inline constexpr int M333 = 2;
inline constexpr int M53 = 3;
inline constexpr int M35 = 4;
}  // namespace median_kind

// One running-median pass of half-width h from in to out (same size, not aliased). Windows are
// cut short at the ends; the element at position count / 2 of the sorted window is taken, so
// an even cut-short window gives the upper of its two middle values.
void MedianPass(std::span<const double> in, std::span<double> out, int halfWidth);

// The median smoothing of the given kind in place; each pass reads the result of the previous
// one. A kind outside 0..4 leaves the values unchanged.
void SmoothMedianValues(std::span<double> y, int kind, int aperture);

// The label of a median kind as the program shows it ("mediana zwykla, apertura = " ...).
std::string MedianKindLabel(int kind);

}  // namespace quorvel
