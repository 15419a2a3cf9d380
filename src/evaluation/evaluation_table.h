// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "evaluation/evaluation.h"

namespace quorvel {

// Text of "nie wykryto" rows and of values that do not apply.
inline constexpr const char* kNotDetected = "nie wykryto";
inline constexpr const char* kNoValue = "–";

// The column captions of the results table.
std::vector<std::string> EvaluationColumns();
// The cells of one row as the dialog, the report page and the CSV show them: potentials
// "%.1f", currents "%.4f", width "%.1f", area "%.3f", concentration and uncertainty "%.4f".
std::vector<std::string> EvaluationCells(const EvaluationRow& row);

// The table as CSV: a header line, then one line per row; ',' between fields, '.' decimal
// separator, fields quoted where they hold a comma, a quote or a line break; LF line ends.
std::string EvaluationCsv(const std::vector<EvaluationRow>& rows);
// Tab-separated, for the clipboard (a spreadsheet takes it as cells).
std::string EvaluationTabText(const std::vector<EvaluationRow>& rows);
// The table as JSON: an array of objects with numbers in their full precision, null where a
// value does not apply.
std::string EvaluationJson(const std::vector<EvaluationRow>& rows);

}  // namespace quorvel
