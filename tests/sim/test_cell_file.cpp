// SPDX-License-Identifier: GPL-3.0-or-later
// The cell file, the disturbances of the measuring chain and the ADC.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "analyzer/measurement_run.h"
#include "core/curve_params.h"
#include "sim/cell_config.h"
#include "sim/disturbance.h"

namespace quorvel::sim {
namespace {

// Checks three parts of the simulated cell: its text file, the disturbances added to the current,
// and the conversion from current to ADC counts. The file tests send text through ParseCellFile
// and judge the returned cell, or the line and message of the error. The disturbance test draws a
// long run of samples and compares their statistics with theory. The ADC test goes there and back,
// from a current to counts and through CurrentFromRaw to a current again.
TEST(CellFile, WrittenCellReadsBackTheSame) {
    CellConfig cell = DefaultCell();
    cell.channelScale[3] = 1.25;
    cell.adcOffset = 40;
    cell.couples[1].diffusionRed = 3.5e-6;
    cell.couples[1].rateConstant = 2.5e-3;
    cell.couples[1].transferCoefficient = 0.35;
    cell.dropSphericity = 0;
    const CellFileResult r = ParseCellFile(FormatCellFile(cell));
    ASSERT_TRUE(r.ok) << r.errorLine << ": " << r.error;
    // Comparing the two texts covers all that the writer puts out, including fields not checked
    // one by one below.
    EXPECT_EQ(FormatCellFile(r.cell), FormatCellFile(cell));
    ASSERT_EQ(r.cell.couples.size(), 2u);
    EXPECT_EQ(r.cell.couples[0].name, "A");
    // Exact equality, not a tolerance: the writer has to give enough digits for the same double to
    // come back.
    EXPECT_EQ(r.cell.couples[1].diffusionRed, 3.5e-6);
    EXPECT_EQ(r.cell.channelScale[3], 1.25);
    EXPECT_EQ(r.cell.adcOffset, 40);
    // A couple without k0 stays reversible; one with it keeps its kinetics.
    EXPECT_FALSE(std::isfinite(r.cell.couples[0].rateConstant));
    // The first and the last match are the same place, so the key stands in the text once although
    // there are two couples.
    EXPECT_EQ(FormatCellFile(r.cell).find("k0 = "), FormatCellFile(r.cell).rfind("k0 = "));
    EXPECT_EQ(r.cell.couples[1].rateConstant, 2.5e-3);
    EXPECT_EQ(r.cell.couples[1].transferCoefficient, 0.35);
    EXPECT_EQ(r.cell.dropSphericity, 0);
}

TEST(CellFile, SmallFileWithCommentsAndDefaults) {
    const CellFileResult r = ParseCellFile(
        "# a lead cell\n"
        "electrode_area = 0.02   # cm²\n"
        "\n"
        "[couple]\n"
        "  name = Pb\n"
        "  e0 = -400\n"
        "  n = 2\n"
        "  c_ox = +0.1\n"
        "  k0 = 1e-3\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.cell.electrodeArea, 0.02);
    EXPECT_EQ(r.cell.noise, 0.0);  // keys not given keep CellConfig's values
    // The one section in the text gives the one couple; the two couples of DefaultCell are not
    // mixed in.
    ASSERT_EQ(r.cell.couples.size(), 1u);
    EXPECT_EQ(r.cell.couples[0].name, "Pb");
    EXPECT_EQ(r.cell.couples[0].standardPotential, -400.0);
    EXPECT_EQ(r.cell.couples[0].electrons, 2);
    EXPECT_EQ(r.cell.couples[0].concentrationOx, 0.1);
    EXPECT_EQ(r.cell.couples[0].diffusionOx, 1.0e-5);
    EXPECT_EQ(r.cell.couples[0].rateConstant, 1e-3);
    EXPECT_EQ(r.cell.couples[0].transferCoefficient, 0.5);
    EXPECT_EQ(r.cell.dropSphericity, 1);  // mercury drops are spheres unless asked otherwise
}

TEST(CellFile, ErrorsNameTheirLine) {
    struct Case {
        const char* text;
        int line;
        const char* words;
    };
    // Besides plain typing errors the table holds limits: 1e400 is too large for a double, nine
    // scales exceed the eight channels, and a k0 of 0 is refused, so a reversible couple is
    // written by leaving k0 out. Lines count from 1, and a section header counts as a line.
    const Case cases[] = {
        {"noise = 0.1\nfoo = 1\n", 2, "unknown key foo"},
        {"noise = abc\n", 1, "not a number"},
        {"noise = 1e400\n", 1, "not a number"},
        {"zero_charge_potential = +-5\n", 1, "not a number"},
        {"noise = -1\n", 1, "value must lie in"},
        {"adc_offset = 2000\n", 1, "adc_offset"},
        {"adc_offset = 1.5\n", 1, "integer"},
        {"[couple]\nn = 0\n", 2, "n: integer"},
        {"[couple]\nnoise = 1\n", 2, "in [couple]"},
        {"[cupel]\n", 1, "unknown section"},
        {"noise 0.1\n", 1, "expected key = value"},
        {"noise =\n", 1, "missing value"},
        {"channel_scale = 1 1 1 1 1 1 1 1 1\n", 1, "at most 8"},
        {"drop_sphericity = 2\n", 1, "drop_sphericity: 0 (plane) or 1 (sphere)"},
        {"[couple]\nk0 = 0\n", 2, "k0: value must lie in"},
        {"[couple]\nalpha = 1\n", 2, "alpha: value must lie in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CellFileResult r = ParseCellFile(c.text);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.errorLine, c.line);
        EXPECT_NE(r.error.find(c.words), std::string::npos) << r.error;
    }
}

TEST(Disturbance, NoiseHumAndSpikesHaveTheirConfiguredSize) {
    struct Case {
        const char* name;
        double noise, hum, spikeRate, spikeAmplitude;
        double rms;     // expected rms of the samples
        double spikes;  // expected samples beyond 0.4 x spike amplitude, per 100 s
    };
    // A negative rms switches the rms check off, as for the spikes, where the count is tested
    // instead: 2 per second over 100 s make 200.
    const Case cases[] = {
        {"noise", 0.5, 0, 0, 0, 0.5, 0},
        // The 1 ms mean of a 50 Hz sine of amplitude A has rms A/sqrt(2) x sinc(π/20).
        {"hum", 0, 1.0, 0, 0,
         std::sqrt(0.5) * std::sin(std::numbers::pi / 20) / (std::numbers::pi / 20), 0},
        {"spikes", 0, 0, 2.0, 10.0, -1, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CellConfig cell;
        cell.noise = c.noise;
        cell.humAmplitude = c.hum;
        cell.spikeRate = c.spikeRate;
        cell.spikeAmplitude = c.spikeAmplitude;
        Disturbance d(cell, 11);
        double sum = 0, squares = 0;
        int spikes = 0;
        // One sample per millisecond, so this is 100 s of signal.
        const int n = 100000;
        for (int t = 0; t < n; ++t) {
            const double v = d.Sample(t);
            sum += v;
            squares += v * v;
            if (c.spikeAmplitude > 0 && std::abs(v) > 0.4 * c.spikeAmplitude) ++spikes;
        }
        // For the noise the mean scatters by about 0.5 / sqrt(100000) = 0.0016, far inside the
        // 0.02.
        EXPECT_NEAR(sum / n, 0.0, 0.02 + 0.02 * c.spikeAmplitude);
        if (c.rms >= 0) {
            EXPECT_NEAR(std::sqrt(squares / n), c.rms, 0.02 * c.rms);
        }
        if (c.spikes > 0) {
            // A random count of mean 200 scatters by sqrt(200), about 14, so three times that
            // accepts roughly 158 to 242.
            EXPECT_NEAR(spikes, c.spikes, 3 * std::sqrt(c.spikes));
        }
    }
}

// The ADC is the exact inverse of the program's conversion inside its scale, and clips outside.
TEST(Adc, CountsConvertBackAndClip) {
    struct Case {
        double current;  // µA
        int range, electrodeCode, offset;
        int counts;       // expected; 0 means "compute from the conversion"
        double readBack;  // what the program computes from 60 x counts - Z
    };
    // The sign turns over: a large positive current clips at -32768. Range 4 on the stationary
    // electrode ends at 32768 x 156.25 x 60 / 9830400 = 31.25 µA. Clipping comes after the offset
    // is added, so with offset 11 the negative end keeps 32767 - 11 counts of signal.
    const Case cases[] = {
        {1.0, 4, electrode::Stationary, 0, 0, 1.0},
        {-2.5, 4, electrode::Stationary, 11, 0, -2.5},
        {0.004, 3, electrode::StationaryMicro, 11, 0, 0.004},
        {1000.0, 4, electrode::Stationary, 0, -32768, 32768 * 156.25 * 60 / 9830400.0},
        {-1000.0, 4, electrode::Stationary, 11, 32767, -(32767 - 11) * 156.25 * 60 / 9830400.0},
        {1.0, 5, electrode::StationaryMicro, 11, 11, 0.0},  // no such microelectrode range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        const int16_t counts =
            AdcCounts(c.current, CountsPerMicroamp(c.range, c.electrodeCode), c.offset);
        if (c.counts != 0) {
            EXPECT_EQ(counts, c.counts);
        }
        // Taking off 60 x offset cancels what AdcCounts added, so an offset of 11 must not show in
        // the current read back.
        const double v = 60.0 * counts - 60.0 * c.offset;
        const double back = CurrentFromRaw(v, c.range, c.electrodeCode);
        // Within half a count.
        const double halfCount = 0.5 / std::max(CountsPerMicroamp(c.range, c.electrodeCode), 1.0);
        // For the range that does not exist the std::max above keeps the divisor at 1 or more, so
        // the tolerance stays finite.
        EXPECT_NEAR(back, c.readBack, halfCount);
    }
}

}  // namespace
}  // namespace quorvel::sim
