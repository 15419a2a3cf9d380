// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <array>
#include <vector>

#include "core/curve.h"
#include "core/curve_params.h"
#include "core/parameter_texts.h"
#include "reports/report_blocks.h"

namespace quorvel {

namespace {

// Prints a curve's measurement parameters as a block of text rows counted from its top edge.
// DrawParameterBlock writes the fixed rows first, then hands a BlockWriter to helpers for the
// potentials and times, the drop generation and the pauses. The first two helpers return a row
// number from which the next position is worked out, so their order and return values set the
// layout below. The technique, above all whether it is a linear sweep, decides which labels appear
// and how shared parameter slots are read.
constexpr size_t kParameterNameChars = 20;

// An index outside the table gives an empty string, so an unknown stored code leaves its text
// blank instead of reading past the array.
template <size_t N>
std::string Pick(const std::array<const char*, N>& texts, int index) {
    if (index < 0 || index >= static_cast<int>(N)) return {};
    return texts[static_cast<size_t>(index)];
}

// The stored technique code indexes this table directly, so reordering the entries would mislabel
// curves. A linear sweep never looks here; its "LSV" text is written separately.
const std::array<const char*, 4> kTechniques{"schodkowa", "impulsowa normalna", "DP", "SQW"};
// The i-t modes are separated from the electrode name like the others.
const std::array<const char*, 4> kCgmdeModes{", jedna kropla", ", sekwencja kropli", ", i-t",
                                             ", i-t suma"};
const std::array<const char*, 3> kCells{"naczynie 2-el.", "naczynie 3-el.", "naczynie wewnętrzne"};

// Rows of the block are counted from its top; the writer keeps the geometry in one place.
class BlockWriter {
  public:
    // Text may run to the page width, not to the margin, and mid_ halves what lies right of x0:
    // with W = 1900 and x0 = 146 it is 1023. The painter is held by reference and must outlive the
    // writer.
    BlockWriter(ReportPainter& painter, const ReportPage& page, int x0, int y0)
        : painter_(painter),
          L_(page.L),
          x0_(x0),
          y0_(y0),
          right_(page.W),
          mid_(x0 + (page.W - x0) / 2) {}
    int Mid() const { return mid_; }
    int X0() const { return x0_; }
    int Width() const { return right_ - x0_; }
    void At(int row, int left, int right, TextAlign align, const std::string& text) {
        TextRow(painter_, left, y0_ + row * L_, right, L_, align, text);
    }
    void Left(int row, int left, const std::string& text) {
        At(row, left, right_, TextAlign::Left, text);
    }
    void Centred(int row, const std::string& text) {
        At(row, x0_, right_, TextAlign::Centre, text);
    }

  private:
    ReportPainter& painter_;
    int L_, x0_, y0_, right_, mid_;
};

// Rows 8-11: the potentials and times; gives the row of the last time written.
int PotentialsAndTimes(BlockWriter& w, const Curve& curve, int row) {
    // The cast to long matches the %ld in the formats below; an int passed there would be a
    // mismatched variadic argument.
    auto p = [&curve](int slotIndex) { return static_cast<long>(curve.GetParam(slotIndex)); };
    const int tech = curve.GetParam(slot::Technique);
    const bool linear = tech == technique::LinearSweep;
    const int right = w.X0() + w.Width() - 10;
    w.At(row, w.X0(), w.Mid() - 1, TextAlign::Centre, "POTENCJAŁ");
    w.At(row, w.Mid(), right, TextAlign::Centre, "CZAS");

    std::vector<std::string> left{ReportPrintf("Ep    = %5ld mV", p(slot::StartPotential))};
    // For a linear sweep StepOrRate holds the scan rate code, so the end potential must come from
    // its own slot. Otherwise it is derived: a start of -100 mV with 200 points of 5 mV ends at
    // 900 mV.
    const long ek = linear ? p(slot::EndPotential)
                           : p(slot::StartPotential) + p(slot::PointCount) * p(slot::StepOrRate);
    left.push_back(ReportPrintf("Ek    = %5ld mV", ek));
    // One slot, PulseAmplitude, serves three meanings, and the technique picks its label: E0,
    // impuls or Es. Other cases get no third row.
    if (tech == technique::NormalPulse) {
        left.push_back(ReportPrintf("E0    = %5ld mV", p(slot::PulseAmplitude)));
    } else if (tech == technique::DifferentialPulse || tech == technique::SquareWave) {
        left.push_back("impuls" + ReportPrintf(" = %5ld mV", p(slot::PulseAmplitude)));
    } else if (linear && p(slot::SweepMode) == sweep::Multicyclic &&
               p(slot::StartPotentialOption) == 1) {
        left.push_back(ReportPrintf("Es    = %5ld mV", p(slot::PulseAmplitude)));
    }

    std::vector<std::string> times;
    // DelayTime is printed in seconds as ts only for a multicyclic sweep with the start potential
    // option on; in all other cases it is in milliseconds.
    if (linear) {
        if (p(slot::SweepMode) == sweep::Multicyclic && p(slot::StartPotentialOption) == 1)
            times.push_back(ReportPrintf("ts = %5ld s", p(slot::DelayTime)));
        else
            times.push_back(ReportPrintf("td = %4ld ms", p(slot::DelayTime)));
    } else {
        times.push_back(ReportPrintf("tp = %4ld ", p(slot::PulseTime)) + "ms");
        times.push_back(ReportPrintf("tw = %4ld ", p(slot::WaitTime)) + "ms");
        const char* label = p(slot::MeasurementMode) != 0 ? "td = %4ld " : "tk = %4ld ";
        times.push_back(ReportPrintf(label, p(slot::DelayTime)) + "ms");
    }
    for (size_t k = 0; k < left.size(); ++k)
        w.At(row + 1 + static_cast<int>(k), w.X0(), w.Mid() - 1, TextAlign::Centre, left[k]);
    for (size_t k = 0; k < times.size(); ++k)
        w.At(row + 1 + static_cast<int>(k), w.Mid(), right, TextAlign::Centre, times[k]);
    // Only the time column counts, although the left one can be longer: a linear sweep has one
    // time but up to three potentials, which is why the caller then leaves more rows free.
    return row + static_cast<int>(times.size());
}

// The drop generation of the two CGMDE electrodes from row on; gives the last row written.
int DropGeneration(BlockWriter& w, const Curve& curve, int row) {
    auto p = [&curve](int slotIndex) { return static_cast<long>(curve.GetParam(slotIndex)); };
    const bool linear = curve.GetParam(slot::Technique) == technique::LinearSweep;
    // In modes 2 and 3, the i-t ones, the gap is worked out from the pulse timing: a delay of 100,
    // tp = 40 and tw = 60 give 300 ms. The other modes use the stored pause.
    const long gap = p(slot::CgmdeMode) > 1
                         ? p(slot::DelayTime) + 2 * (p(slot::PulseTime) + p(slot::WaitTime))
                         : p(slot::CgmdePauseTime);
    // Multiplying before dividing keeps rounding from adding up across the five columns; the first
    // is left for the row label.
    auto at = [&](int fifth) { return w.X0() + fifth * w.Width() / 5; };
    auto columns = [&](int r, const std::array<std::string, 3>& texts) {
        for (int c = 0; c < 3; ++c) w.Left(r, at(c + 1), texts[static_cast<size_t>(c)]);
    };
    if (!linear) {
        columns(row, {"kropla", "impuls", "przerwa"});
        w.Left(row + 1, w.X0(), "Generacja :");
        columns(row + 1,
                {ReportPrintf("%ld ms", p(slot::CgmdeImpulseCount)),
                 ReportPrintf("%ld ms", p(slot::CgmdeValveTime)), ReportPrintf("%ld ms", gap)});
        return row + 1;
    }
    columns(row, {"maksym.", "impuls", "przerwa"});
    auto valueRow = [&](int r, const char* label, long first, long third) {
        w.Left(r, w.X0(), label);
        columns(r, {ReportPrintf("%ld", first), ReportPrintf("%ld", p(slot::CgmdeValveTime)),
                    ReportPrintf("%ld", third)});
        w.At(r, at(3), at(4), TextAlign::Right, "ms ");
    };
    valueRow(row + 1, "gener. ", p(slot::CgmdeImpulseCount), gap);
    // The calibration row takes the stored pause in every mode, while the row above shows gap;
    // both share the valve time.
    valueRow(row + 2, "kalib. ", p(slot::CgmdeCalibCount), p(slot::CgmdePauseTime));
    return row + 2;
}

void Pauses(BlockWriter& w, const Curve& curve, int row) {
    // The cap keeps PausePotential + k and the minute and second slots within the pause range,
    // however large the stored count is.
    const int count = std::min(curve.GetParam(slot::PauseCount), slot::kPauseSlots);
    w.Centred(row, "PRZERWY                   ");
    const int width = w.Width();
    for (int k = 0; k < count; ++k) {
        // Pauses 5-7 continue beside the first three.
        const int r = row + 1 + k % 4;
        const int x = w.X0() + (k < 4 ? 0 : width / 2);
        w.Left(r, x, ReportPrintf("%1d.", k + 1));
        w.Left(
            r, x + width / 20,
            ReportPrintf("%5ld mV", static_cast<long>(curve.GetParam(slot::PausePotential + k))));
        w.Left(
            r, x + width / 4,
            ReportPrintf("%02ld:%02ld", static_cast<long>(curve.GetParam(slot::PauseMinutes + k)),
                         static_cast<long>(curve.GetParam(slot::PauseSeconds + k))));
    }
}

}  // namespace

void DrawParameterBlock(ReportPainter& painter, const ReportPage& page, const Curve& curve, int x0,
                        int y0) {
    auto p = [&curve](int slotIndex) { return static_cast<long>(curve.GetParam(slotIndex)); };
    const int tech = curve.GetParam(slot::Technique);
    const bool linear = tech == technique::LinearSweep;
    const int sweep = curve.GetParam(slot::SweepMode);
    const int electrodeCode = curve.GetParam(slot::Electrode);
    BlockWriter w(painter, page, x0, y0);

    w.Centred(0, "PARAMETRY POMIARU");
    w.Left(1, x0,
           "Nazwa pliku : " + Utf8Lower(ShortenTail(curve.GetFileName(), kParameterNameChars)));
    w.Left(2, x0, "Nazwa krzywej : " + Utf8Upper(curve.GetName()));
    w.Left(
        1, w.Mid(),
        "Data : " + ReportPrintf("%2ld/%02ld/%4ld", p(slot::Day), p(slot::Month), p(slot::Year)));
    w.Left(2, w.Mid(),
           "Czas : " +
               ReportPrintf("%02ld:%02ld:%02ld", p(slot::Hour), p(slot::Minute), p(slot::Second)));
    w.Centred(3, curve.GetComment());

    if (linear) {
        w.Left(4, x0,
               "Technika : LSV" + std::string(SweepText(sweep)) + ", " +
                   ReportPrintf("%ld ", p(slot::PointCount)) + "punktów");
        w.Left(5, x0, std::string("dE/dt  : ") + ScanRateName(curve.GetParam(slot::StepOrRate)));
    } else {
        w.Left(4, x0,
               "Technika : " + Pick(kTechniques, tech) + SweepText(sweep) + ", " +
                   (p(slot::MeasurementMode) != 0 ? "woltamper." : "polarogr."));
        w.Left(5, x0,
               std::string("Próbkowanie : ") +
                   (p(slot::Sampling) != 0 ? "podwójne" : "pojedyncze") +
                   ReportPrintf(", %ld ", p(slot::PointCount)) + "punktów");
    }
    w.Left(6, x0,
           std::string("Zakres : ") +
               RangeName(UnitCodeFor(curve.GetParam(slot::CurrentRange), electrodeCode)));
    // A linear sweep shows this number even when it is 1; other techniques show it only above 1.
    if (linear)
        w.Left(
            6, w.Mid(),
            (sweep == 2 ? "Cykl : " : "Uśrednianie : ") + ReportPrintf("%ld", p(slot::Averaging)));
    else if (p(slot::Averaging) > 1)
        w.Left(6, w.Mid(), "Uśrednianie : " + ReportPrintf("%ld", p(slot::Averaging)));

    // The electrode follows two rows below the last time row (linear: one time row, four below).
    int row = PotentialsAndTimes(w, curve, 8) + (linear ? 4 : 2);
    // With y0 as row 0 this is row 13 for both kinds: 9 + 4 for a linear sweep, 11 + 2 for the
    // others.
    std::string electrodeText = std::string("Elektroda : ") + ElectrodeName(electrodeCode);
    const bool cgmde = electrodeCode == electrode::Cgmde || electrodeCode == electrode::CgmdeMicro;
    if (cgmde) electrodeText += Pick(kCgmdeModes, curve.GetParam(slot::CgmdeMode));
    electrodeText += ", " + Pick(kCells, curve.GetParam(slot::Cell));
    w.Left(row, x0, electrodeText);
    // row moves on to the last drop generation row, so the pauses start clear of it: at row 15
    // without that part, at 17 with it, and at 18 for a linear sweep.
    if (cgmde) row = DropGeneration(w, curve, row + 1);
    if (electrodeCode != electrode::Dme && p(slot::PauseCount) != 0) Pauses(w, curve, row + 2);
}

}  // namespace quorvel
