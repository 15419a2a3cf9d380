// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "evaluation/evaluation.h"
#include "evaluation/substance_table.h"

namespace quorvel {

class CQuorvelDoc;

// "Ocena automatyczna": the substance table, its file, and the results of the last evaluation
// of the active curves. Works on the document's store and reports through its operator.
class DocEvaluation {
  public:
    explicit DocEvaluation(CQuorvelDoc& doc) : doc_(doc) {}
    CQuorvelDoc& Doc() { return doc_; }

    const SubstanceTable& Table() const { return table_; }
    // The table the operator confirmed in the editing dialog.
    void SetTable(SubstanceTable table) { table_ = std::move(table); }
    const std::string& TablePath() const { return tablePath_; }

    // Reads or writes a .qvsub file; false after the failure was shown.
    bool LoadTable(const std::string& path);
    bool SaveTable(const std::string& path);

    // Evaluates every substance on every active curve; false after a message (no active curve,
    // an empty table). A calibration file that cannot be used is reported once and its
    // substance is evaluated without a concentration.
    bool Evaluate();
    const std::vector<EvaluationRow>& Rows() const { return rows_; }
    // The base lines stay in the graph until the results are cleared.
    void ClearResults() { rows_.clear(); }

    // Writes the results table as CSV; false after the failure was shown.
    bool ExportCsv(const std::string& path);

  private:
    CQuorvelDoc& doc_;
    SubstanceTable table_;
    std::string tablePath_;
    std::vector<EvaluationRow> rows_;
};

}  // namespace quorvel
