// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/cell_config.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace quorvel::sim {

// Supplies the built-in cell and a copy without disturbances, and reads and writes cells as text.
// Reader and writer share tables that tie a key to a member and its accepted range, so a new row
// is parsed, checked and written at once; keys that do not fit a table need code on both sides.
// The Parser works line by line and stops at the first fault. A [couple] line starts a new couple
// and sends the keys after it there, so the cell's own keys must come first.
CellConfig DefaultCell() {
    CellConfig cell;
    // Both couples are present in their reduced form, so the default positive-going sweeps of
    // the program show two oxidation peaks, at about -50 mV and +50 mV.
    cell.couples.push_back({"A", -50.0, 2, 7.0e-6, 7.0e-6, 0.0, 0.4});
    cell.couples.push_back({"B", 50.0, 2, 9.0e-6, 9.0e-6, 0.0, 0.3});
    cell.noise = 0.002;
    return cell;
}

// Works on its by-value copy, so the caller's cell is untouched. The couples, the electrode data
// and humFrequency stay as they are.
CellConfig QuietCopy(CellConfig cell) {
    cell.noise = 0.0;
    cell.humAmplitude = 0.0;
    cell.spikeRate = 0.0;
    cell.spikeAmplitude = 0.0;
    cell.adcOffset = 0;
    return cell;
}

namespace {

// Binds a key to a double member of CellConfig, with both limits included in the range. An int
// such as adcOffset cannot be a row here, because the member pointer fixes the type.
struct NumberKey {
    const char* key;
    double CellConfig::*field;
    double min;
    double max;
};

// Keys of the cell section, with the accepted range of each value.
constexpr NumberKey kCellKeys[] = {
    {"temperature", &CellConfig::temperature, -20.0, 100.0},
    {"electrode_area", &CellConfig::electrodeArea, 1e-6, 10.0},
    {"mercury_flow", &CellConfig::mercuryFlow, 0.01, 100.0},
    {"drop_time", &CellConfig::dropTime, 50.0, 60000.0},
    {"cgmde_area", &CellConfig::cgmdeArea, 1e-6, 1.0},
    {"micro_radius", &CellConfig::microRadius, 0.1, 1000.0},
    {"convection_layer", &CellConfig::convectionLayer, 1e-4, 10.0},
    {"double_layer_capacitance", &CellConfig::doubleLayerCapacitance, 0.0, 1000.0},
    {"uncompensated_resistance", &CellConfig::uncompensatedResistance, 0.0, 1e7},
    {"zero_charge_potential", &CellConfig::zeroChargePotential, -4000.0, 4000.0},
    {"noise", &CellConfig::noise, 0.0, 1e6},
    {"hum_amplitude", &CellConfig::humAmplitude, 0.0, 1e6},
    {"hum_frequency", &CellConfig::humFrequency, 0.0, 500.0},
    {"spike_rate", &CellConfig::spikeRate, 0.0, 1000.0},
    {"spike_amplitude", &CellConfig::spikeAmplitude, 0.0, 1e6},
    {"drop_test_pulses", &CellConfig::dropTestPulses, 1.0, 1000.0},
    {"drop_test_spread", &CellConfig::dropTestSpread, 0.0, 100.0},
};

struct CoupleKey {
    const char* key;
    double RedoxCouple::*field;
    double min;
    double max;
};

// The name and n of a couple are not double members, so CoupleKeyValue and FormatCellFile treat
// them separately.
constexpr CoupleKey kCoupleKeys[] = {
    {"e0", &RedoxCouple::standardPotential, -4000.0, 4000.0},
    {"d_ox", &RedoxCouple::diffusionOx, 1e-9, 1e-3},
    {"d_red", &RedoxCouple::diffusionRed, 1e-9, 1e-3},
    {"c_ox", &RedoxCouple::concentrationOx, 0.0, 1000.0},
    {"c_red", &RedoxCouple::concentrationRed, 0.0, 1000.0},
    {"alpha", &RedoxCouple::transferCoefficient, 0.05, 0.95},
};

// k0 is written only for a couple with kinetics: without it the couple is reversible.
constexpr CoupleKey kRateKey = {"k0", &RedoxCouple::rateConstant, 1e-12, 1e6};

// The \r in the set lets files with Windows line ends parse, since getline removes only the \n.
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Succeeds only when the whole text is one finite number: "5 mV" stops short of last, and "inf" or
// "nan" pass from_chars but not isfinite. As value may already be written in that last case,
// callers read into a local and store it after the check.
bool ParseNumber(const std::string& text, double& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes no plus sign; one is allowed before the digits, but not before a minus.
    if (first != last && *first == '+') {
        ++first;
        // Without this test "+-5" would read as -5. "++5" needs none, as from_chars refuses the
        // second plus.
        if (first != last && *first == '-') return false;
    }
    const auto [ptr, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && ptr == last && std::isfinite(value);
}

std::string RangeText(double min, double max) {
    std::ostringstream os;
    os << "value must lie in " << min << " .. " << max;
    return os.str();
}

// Holds the state of one run. Neither line_ nor result_ is reset, so each text needs a fresh
// Parser, as in ParseCellFile. The handlers report a fault by returning false through Error, and
// Run then adds the line number in Fail.
class Parser {
  public:
    CellFileResult Run(const std::string& text) {
        std::istringstream in(text);
        std::string raw;
        while (std::getline(in, raw)) {
            // Counted before blank and comment lines are skipped, so errorLine is the 1-based line
            // of the text.
            ++line_;
            const auto hash = raw.find('#');
            // A # cuts the line wherever it stands, even inside a value: "name = A#1" gives the
            // name A.
            const std::string content = Trim(hash == std::string::npos ? raw : raw.substr(0, hash));
            if (content.empty()) continue;
            if (!Line(content)) return Fail();
        }
        result_.ok = true;
        result_.errorLine = 0;
        return result_;
    }

  private:
    bool Line(const std::string& content) {
        if (content == "[couple]") {
            result_.cell.couples.emplace_back();
            // Until a name key replaces it, a couple is named by its position: the second one is
            // "2".
            result_.cell.couples.back().name = std::to_string(result_.cell.couples.size());
            return true;
        }
        if (content.front() == '[') return Error("unknown section " + content);
        // Only the first = separates, so "name = a=b" keeps a=b as the value.
        const auto eq = content.find('=');
        if (eq == std::string::npos) return Error("expected key = value");
        const std::string key = Trim(content.substr(0, eq));
        const std::string value = Trim(content.substr(eq + 1));
        if (value.empty()) return Error("missing value of " + key);
        // Once a couple exists there is no way back to the cell's keys: "noise = 0" below [couple]
        // is an unknown key there.
        if (result_.cell.couples.empty()) return CellKey(key, value);
        return CoupleKeyValue(key, value);
    }

    bool CellKey(const std::string& key, const std::string& value) {
        CellConfig& cell = result_.cell;
        if (key == "adc_offset") {
            double v = 0;
            // The integer is read as a double and compared with its floor, so "1e2" is accepted as
            // 100 while "10.5" is refused.
            if (!ParseNumber(value, v) || v != std::floor(v)) return Error("adc_offset: integer");
            if (v < 0 || v > 1092) return Error("adc_offset: " + RangeText(0, 1092));
            cell.adcOffset = static_cast<int>(v);
            return true;
        }
        if (key == "drop_sphericity") {
            double v = 0;
            if (!ParseNumber(value, v) || (v != 0 && v != 1)) {
                return Error("drop_sphericity: 0 (plane) or 1 (sphere)");
            }
            cell.dropSphericity = static_cast<int>(v);
            return true;
        }
        if (key == "channel_scale") {
            std::istringstream parts(value);
            std::string part;
            size_t i = 0;
            while (parts >> part) {
                double v = 0;
                // Checked before the store, so a surplus value cannot write past the array. Values
                // fill the channels from the first on, and a shorter list leaves the remaining
                // ones unchanged.
                if (i >= cell.channelScale.size()) return Error("channel_scale: at most 8 values");
                if (!ParseNumber(part, v) || v <= 0 || v > 100) {
                    return Error("channel_scale: values in 0 .. 100");
                }
                cell.channelScale[i++] = v;
            }
            return true;
        }
        for (const NumberKey& k : kCellKeys) {
            if (key != k.key) continue;
            double v = 0;
            if (!ParseNumber(value, v)) return Error(key + ": not a number");
            if (v < k.min || v > k.max) return Error(key + ": " + RangeText(k.min, k.max));
            // A key given twice is no error; the later value replaces the earlier one.
            cell.*k.field = v;
            return true;
        }
        return Error("unknown key " + key);
    }

    bool CoupleKeyValue(const std::string& key, const std::string& value) {
        // back() is valid because Line comes here only when there is at least one couple.
        RedoxCouple& couple = result_.cell.couples.back();
        if (key == "name") {
            couple.name = value;
            return true;
        }
        if (key == "n") {
            double v = 0;
            if (!ParseNumber(value, v) || v != std::floor(v) || v < 1 || v > 6) {
                return Error("n: integer 1 .. 6");
            }
            couple.electrons = static_cast<int>(v);
            return true;
        }
        for (const CoupleKey& k : kCoupleKeys) {
            if (key != k.key) continue;
            return SetCoupleNumber(k, key, value, couple);
        }
        if (key == kRateKey.key) return SetCoupleNumber(kRateKey, key, value, couple);
        return Error("unknown key " + key + " in [couple]");
    }

    bool SetCoupleNumber(const CoupleKey& k, const std::string& key, const std::string& value,
                         RedoxCouple& couple) {
        double v = 0;
        if (!ParseNumber(value, v)) return Error(key + ": not a number");
        if (v < k.min || v > k.max) return Error(key + ": " + RangeText(k.min, k.max));
        couple.*k.field = v;
        return true;
    }

    // Returns false in every case, so a handler can record its message and leave in one statement.
    bool Error(const std::string& text) {
        result_.error = text;
        return false;
    }

    // The cell keeps whatever was read before the fault, so a caller has to test ok before using
    // it, as ReadCell does.
    CellFileResult Fail() {
        result_.ok = false;
        result_.errorLine = line_;
        return result_;
    }

    CellFileResult result_;
    int line_ = 0;
};

// The shortest text that reads back as the same double.
std::string Number(double v) {
    // The shortest form of a double takes at most 24 characters, so 32 leave room to spare.
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

}  // namespace

CellFileResult ParseCellFile(const std::string& text) {
    Parser parser;
    return parser.Run(text);
}

// Writes the cell's keys before the first [couple], the order that the parser requires. Values are
// written as they stand, without the range checks of the reader.
std::string FormatCellFile(const CellConfig& cell) {
    std::ostringstream os;
    os << "# Quorvel simulated analyzer cell\n";
    for (const NumberKey& k : kCellKeys) os << k.key << " = " << Number(cell.*k.field) << "\n";
    os << "adc_offset = " << cell.adcOffset << "\n";
    os << "drop_sphericity = " << cell.dropSphericity << "\n";
    os << "channel_scale =";
    for (double s : cell.channelScale) os << " " << Number(s);
    os << "\n";
    for (const RedoxCouple& c : cell.couples) {
        os << "\n[couple]\n";
        os << "name = " << c.name << "\n";
        os << "n = " << c.electrons << "\n";
        for (const CoupleKey& k : kCoupleKeys) os << k.key << " = " << Number(c.*k.field) << "\n";
        // An infinite constant marks a reversible couple. Written out it would be "inf", which
        // ParseNumber refuses, so the key is left out and the file stays readable.
        if (std::isfinite(c.rateConstant)) os << "k0 = " << Number(c.rateConstant) << "\n";
    }
    return os.str();
}

}  // namespace quorvel::sim
