// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "evaluation/evaluation.h"
#include "reports/report.h"

namespace quorvel {

// Pages of the automatic evaluation's results table on a page of this size.
int EvaluationReportPageCount(const ReportPage& page, size_t rowCount);

// The results table as report pages in the frame of every report: the title, the substance
// table's file, one row per curve and substance, as many pages as it needs.
void DrawEvaluationReport(ReportPainter& painter, const ReportPage& page,
                          const std::vector<EvaluationRow>& rows, const std::string& tableFile,
                          const ReportClock& clock);

}  // namespace quorvel
