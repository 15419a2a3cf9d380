// SPDX-License-Identifier: GPL-3.0-or-later
#include "evaluation/evaluation_table.h"

#include <cmath>
#include <cstdio>

#include "core/json.h"

namespace quorvel {

namespace {

// Turns evaluation rows into the results table in three forms. The CSV and tab-separated forms
// share one path: Table puts the captions from EvaluationColumns ahead of the cells
// EvaluationCells makes for each row, and Joined turns each list into a line. EvaluationJson
// bypasses that path and reads the rows itself, so its numbers are not rounded to the displayed
// decimals. A number that is not finite becomes kNoValue in the text forms and null in JSON.
std::string Fixed(double value, int decimals) {
    if (!std::isfinite(value)) return kNoValue;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

std::string CsvField(const std::string& text) {
    // Text without special characters passes unchanged. Otherwise the field is wrapped in quotes
    // and its inner quotes are doubled: a"b becomes "a""b".
    if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
    std::string out = "\"";
    for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string Joined(const std::vector<std::string>& cells, const char* separator, bool csv) {
    std::string line;
    for (size_t k = 0; k < cells.size(); ++k) {
        if (k > 0) line += separator;
        line += csv ? CsvField(cells[k]) : cells[k];
    }
    return line + "\n";
}

std::string Table(const std::vector<EvaluationRow>& rows, const char* separator, bool csv) {
    // The header goes out even when rows is empty, so the result has at least one line.
    std::string out = Joined(EvaluationColumns(), separator, csv);
    for (const EvaluationRow& row : rows) out += Joined(EvaluationCells(row), separator, csv);
    return out;
}

JsonValue Number(double value) {
    return std::isfinite(value) ? JsonValue(value) : JsonValue();
}

}  // namespace

// The order and the number of captions must match EvaluationCells, since cells are tied to
// captions by position alone.
std::vector<std::string> EvaluationColumns() {
    return {"Krzywa",
            "Substancja",
            "Potencjał piku / mV",
            "Wysokość / µA",
            "Szerokość połówkowa / mV",
            "Powierzchnia / µA·mV",
            "Stężenie",
            "Niepewność",
            "Jednostka"};
}

std::vector<std::string> EvaluationCells(const EvaluationRow& row) {
    const PeakEvaluation& r = row.result;
    // An undetected peak still yields nine cells, with kNotDetected in the potential column, so
    // the later columns stay aligned.
    if (!r.detected)
        return {row.curveName, row.substance, kNotDetected, kNoValue, kNoValue,
                kNoValue,      kNoValue,      kNoValue,     kNoValue};
    std::vector<std::string> cells{
        row.curveName,      row.substance,         Fixed(r.peakPotential, 1),
        Fixed(r.height, 4), Fixed(r.halfWidth, 1), Fixed(r.area, 3)};
    if (r.hasConcentration) {
        cells.push_back(Fixed(r.estimate.concentration, 4));
        cells.push_back(r.estimate.uncertaintyDefined ? Fixed(r.estimate.uncertainty, 4)
                                                      : std::string(kNoValue));
        cells.push_back(ConcentrationUnitName(r.unit));
    } else {
        // Three fillers stand in for concentration, uncertainty and unit, bringing the six cells
        // above to nine.
        cells.insert(cells.end(), 3, kNoValue);
    }
    return cells;
}

std::string EvaluationCsv(const std::vector<EvaluationRow>& rows) {
    return Table(rows, ",", true);
}

std::string EvaluationTabText(const std::vector<EvaluationRow>& rows) {
    return Table(rows, "\t", false);
}

std::string EvaluationJson(const std::vector<EvaluationRow>& rows) {
    JsonValue list = JsonValue::Array();
    for (const EvaluationRow& row : rows) {
        const PeakEvaluation& r = row.result;
        JsonValue o = JsonValue::Object();
        o.Set("curve", row.curveName);
        o.Set("substance", row.substance);
        o.Set("detected", r.detected);
        o.Set("peakPotential_mV", r.detected ? Number(r.peakPotential) : JsonValue());
        o.Set("height_uA", r.detected ? Number(r.height) : JsonValue());
        o.Set("halfWidth_mV", r.detected ? Number(r.halfWidth) : JsonValue());
        o.Set("area_uA_mV", r.detected ? Number(r.area) : JsonValue());
        // A concentration counts only together with a detected peak; the three members below
        // depend on this flag and are otherwise null, but stay present in the object.
        const bool c = r.detected && r.hasConcentration;
        o.Set("concentration", c ? Number(r.estimate.concentration) : JsonValue());
        o.Set("uncertainty",
              c && r.estimate.uncertaintyDefined ? Number(r.estimate.uncertainty) : JsonValue());
        o.Set("unit", c ? JsonValue(ConcentrationUnitName(r.unit)) : JsonValue());
        list.Append(std::move(o));
    }
    return WriteJson(list);
}

}  // namespace quorvel
