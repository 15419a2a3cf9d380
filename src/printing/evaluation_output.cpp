// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing/evaluation_output.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include "printing/qt_report_painter.h"
#include "printing/report_output.h"
#include "reports/evaluation_report.h"

namespace quorvel {

// Draws the evaluation report on any paged device, and writes it to a PDF by giving the same
// routine a PDF writer. Success needs the painter to start, every page change to work and the
// painter to end properly. The PDF goes through QSaveFile, so an existing file is replaced only by
// the final commit().
bool PaintEvaluation(QPagedPaintDevice& device, const std::vector<EvaluationRow>& rows,
                     const std::string& tableFile) {
    QPainter painter;
    if (!painter.begin(&device)) return false;
    QtReportPainter pages(painter, device.logicalDpiX(), [&device] { return device.newPage(); });
    DrawEvaluationReport(pages, ReportPageOf(device), rows, tableFile, ReportClockNow());
    // Ended explicitly, not by the destructor, because the result counts towards success.
    const bool ended = painter.end();
    return pages.Ok() && ended;
}

bool WriteEvaluationPdf(const QString& path, const std::vector<EvaluationRow>& rows,
                        const std::string& tableFile) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    bool painted = false;
    {
        // The inner block destroys the writer, which uses file as its output, before the file is
        // committed or cancelled.
        QPdfWriter writer(&file);
        writer.setTitle(QStringLiteral("Ocena automatyczna"));
        writer.setCreator(QStringLiteral("Quorvel"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                         QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter));
        painted = PaintEvaluation(writer, rows, tableFile);
    }
    if (!painted) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace quorvel
