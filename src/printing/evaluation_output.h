// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPagedPaintDevice>
#include <QString>
#include <string>
#include <vector>

#include "evaluation/evaluation.h"

namespace quorvel {

// The automatic evaluation's results on a printer or in a PDF file (replaced only when it
// was written whole).
bool PaintEvaluation(QPagedPaintDevice& device, const std::vector<EvaluationRow>& rows,
                     const std::string& tableFile);
bool WriteEvaluationPdf(const QString& path, const std::vector<EvaluationRow>& rows,
                        const std::string& tableFile);

}  // namespace quorvel
