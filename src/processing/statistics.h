// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>

namespace quorvel {

// Two-sided 95 % Student's t for nu degrees of freedom: t(0) = 0 (a fit with no spare point
// carries no interval), 12.706, 4.303, 3.182 for 1-3, and exp(2.378 / nu) + 0.96 from nu = 4 on
// (the same curve continues past the 44 rows a calibration can reach, since the statistics run
// over every curve of the store). Not a number for nu < 0, which has no meaning.
double StudentT(int nu);

// Mean, sum of squared deviations, standard deviation, 95 % confidence half-width of the mean
// and coefficient of variation (%) of n values. sd, ci and cv are not a number for n < 2.
struct SampleStats {
    int n = 0;
    double mean = 0.0;
    double ss = 0.0;
    double sd = 0.0;
    double ci = 0.0;
    double cv = 0.0;
};
SampleStats SampleStatistics(std::span<const double> values);

// The four read-only fields of the statistics dialogs: mean with its interval, standard
// deviation, coefficient of variation, number of results.
struct StatisticsFields {
    std::string mean;
    std::string deviation;
    std::string variation;
    std::string count;
};

// Fields of "Analiza statystyczna piku/fali" for the heights (µA) of every curve. The mean, its
// interval and the deviation change to mA above 999.9 µA and to nA below 0.1 µA; the
// coefficient of variation is never scaled. A single height fills only the mean and the count.
StatisticsFields PeakStatisticsFields(std::span<const double> heightsMicroamps);

// printf-style number fields ("%[-]W.Plf" and "%[-]W.Plg") that always use '.' whatever the
// process locale, so a Polish desktop locale cannot turn the figures into "1,5". A value that
// is not a finite number prints as "-", padded like the number would be.
std::string FormatFixedField(double value, int width, int decimals, bool leftAlign = false);
std::string FormatGeneralField(double value, int width, int precision, bool leftAlign = false);
// Pads text to width columns (counted in characters, so "µ" counts once).
std::string PadField(const std::string& text, int width, bool leftAlign);

}  // namespace quorvel
