// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the simulated analyzer's cell is made of: the redox couples in the solution, the
// electrodes, the double layer and the disturbances of the measuring chain, and the small text
// format ("cell file") that describes them.

#include <array>
#include <limits>
#include <string>
#include <vector>

namespace quorvel::sim {

// A couple Ox + n e- <-> Red in the bulk solution: reversible, or with a finite standard rate
// constant a quasi-reversible or irreversible one.
struct RedoxCouple {
    std::string name;
    double standardPotential = 0.0;  // E°, mV against the reference electrode
    int electrons = 1;               // n
    double diffusionOx = 1.0e-5;     // cm²/s
    double diffusionRed = 1.0e-5;    // cm²/s
    double concentrationOx = 0.0;    // bulk, mM
    double concentrationRed = 0.0;   // bulk, mM
    // Standard heterogeneous rate constant k0, cm/s; infinite: reversible (Nernst).
    double rateConstant = std::numeric_limits<double>::infinity();
    double transferCoefficient = 0.5;  // alpha of the reduction
};

struct CellConfig {
    std::vector<RedoxCouple> couples;
    double temperature = 25.0;  // °C

    double electrodeArea = 0.01;  // stationary electrode, cm²
    double mercuryFlow = 2.0;     // dropping electrode, mg/s
    double dropTime = 3000.0;     // natural drop time of the dropping electrode, ms
    double cgmdeArea = 0.012;     // CGMDE drop after five 10 ms valve openings, cm²
    // 1: mercury drops (DME, CGMDE) are spheres in the diffusion solution; 0: planes.
    int dropSphericity = 1;
    double microRadius = 12.5;  // microelectrodes (hemispherical), µm
    std::array<double, 8> channelScale{1, 1, 1, 1, 1, 1, 1, 1};  // radius factor per channel
    double convectionLayer = 0.05;  // natural convection limits the diffusion layer, cm

    double doubleLayerCapacitance = 20.0;    // µF/cm²
    double uncompensatedResistance = 100.0;  // Ω
    double zeroChargePotential = -500.0;     // mV

    double noise = 0.0;           // rms of the Gaussian noise of each 1 ms sample, µA
    double humAmplitude = 0.0;    // mains hum amplitude, µA
    double humFrequency = 50.0;   // Hz
    double spikeRate = 0.0;       // impulse spikes per second
    double spikeAmplitude = 0.0;  // µA
    int adcOffset = 11;           // zero offset of the ADC, counts (0..1092)

    double dropTestPulses = 12.0;  // mean valve pulses until a CGMDE drop falls
    double dropTestSpread = 1.0;   // their standard deviation
};

// Two couples with peaks 100 mV apart inside the default sweep of -100..100 mV, a stationary
// electrode of 1 mm² and a little noise.
CellConfig DefaultCell();

// The same cell with every disturbance off (noise, hum, spikes, ADC offset).
CellConfig QuietCopy(CellConfig cell);

struct CellFileResult {
    bool ok = false;
    CellConfig cell;
    int errorLine = 0;  // 1-based; 0 when the error is not tied to a line
    std::string error;  // English, for the command line
};

// Reads the text of a cell file (format in docs/simulated-analyzer.md). Keys not given keep the
// values of CellConfig{}; a file without a [couple] section has no couple.
CellFileResult ParseCellFile(const std::string& text);

// Writes a cell as a cell file that ParseCellFile reads back to the same values.
std::string FormatCellFile(const CellConfig& cell);

}  // namespace quorvel::sim
