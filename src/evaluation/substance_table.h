// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// Curve shapes a substance is measured by.
namespace substance_shape {
inline constexpr int Peak = 0;  // "pik"
inline constexpr int Wave = 1;  // "fala"
}  // namespace substance_shape

// One analyte of the automatic evaluation: where its peak is expected and how it is judged.
struct Substance {
    std::string name;          // UTF-8
    double potential = 0.0;    // expected peak potential, mV
    double halfWindow = 50.0;  // half-width of the search window, mV (> 0)
    double minHeight = 0.0;    // µA; a smaller peak is not detected
    int shape = substance_shape::Peak;
    std::string calibrationFile;  // a .cal file, relative to the table's folder; "" for none
    int calibrationMethod = 1;    // 0 comparison with a standard, 1 calibration curve
};

struct SubstanceTable {
    std::vector<Substance> substances;
};

inline constexpr const char* kSubstanceFileExtension = ".qvsub";
inline constexpr const char* kSubstanceFileFilter = "Tabela substancji (*.qvsub)|*.qvsub||";
inline constexpr int kSubstanceFileVersion = 1;

// The text of a .qvsub file (UTF-8 JSON, described in docs/file-formats.md).
std::string EncodeSubstanceTable(const SubstanceTable& table);

struct SubstanceDecodeResult {
    std::optional<SubstanceTable> table;
    std::string error;  // why the text was refused (English, for logs and the CLI)
};
// Strict: a wrong type, a missing required member, an unknown member, a half-width that is not
// positive, a shape or method outside its codes, or a version other than 1 refuse the file.
SubstanceDecodeResult DecodeSubstanceTable(std::string_view text);

// Checks one substance as the editing dialog does; "" when it is sound, otherwise the Polish
// message for the operator.
std::string CheckSubstance(const Substance& substance);

}  // namespace quorvel
