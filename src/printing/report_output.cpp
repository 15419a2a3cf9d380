// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing/report_output.h"

#include <QDateTime>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include "printing/qt_report_painter.h"

namespace quorvel {

namespace {
// Applied to all four sides: A4 is 210 by 297 mm, so the report is laid out on about 200 by 287
// mm.
constexpr double kPdfMarginMm = 5.0;
}  // namespace

// An unknown kind gives an empty string, not null, so WriteReportPdf can pass the result straight
// to fromUtf8.
const char* ReportKindName(int kind) {
    switch (kind) {
        case report_kind::CurveAndParameters:
            return "Krzywa i parametry pomiaru";
        case report_kind::Standard:
            return "Raport standardowy";
        case report_kind::Full:
            return "Raport pełny";
    }
    return "";
}

ReportPage ReportPageOf(const QPagedPaintDevice& device) {
    // The paint rectangle excludes the margins; just its size goes on, since drawing starts at its
    // own corner.
    const QRectF printable = device.pageLayout().paintRect(QPageLayout::Millimeter);
    return ReportPage::FromMillimetres(printable.width(), printable.height());
}

bool PaintReport(QPagedPaintDevice& device, int kind, const ReportData& data) {
    QPainter painter;
    if (!painter.begin(&device)) return false;
    // The horizontal resolution scales both axes. The callback holds the device by reference and
    // is called while DrawReport runs.
    QtReportPainter pages(painter, device.logicalDpiX(), [&device] { return device.newPage(); });
    DrawReport(kind, pages, ReportPageOf(device), data);
    // Ended before Ok() is tested, because a short-circuited end() would lose its result after a
    // refused page.
    const bool ended = painter.end();
    return pages.Ok() && ended;
}

bool WriteReportPdf(const QString& path, int kind, const ReportData& data) {
    // Written beside the target and renamed over it at the end, so a failed report never
    // leaves a broken file where an earlier one stood.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    bool painted = false;
    {
        // The inner scope destroys the writer, which writes into file, before the file is
        // committed or cancelled.
        QPdfWriter writer(&file);
        writer.setTitle(QString::fromUtf8(ReportKindName(kind)));
        writer.setCreator(QStringLiteral("Quorvel"));
        // Set before painting starts, since ReportPageOf reads the page size from this layout.
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                        QMarginsF(kPdfMarginMm, kPdfMarginMm, kPdfMarginMm, kPdfMarginMm),
                        QPageLayout::Millimeter));
        painted = PaintReport(writer, kind, data);
    }
    if (!painted) {
        file.cancelWriting();
        return false;
    }
    // Late write errors, such as a full disk, surface here as false.
    return file.commit();
}

ReportClock ReportClockNow() {
    // Read once, so that date and time cannot fall on different sides of midnight.
    const QDateTime now = QDateTime::currentDateTime();
    return {now.date().day(),  now.date().month(),  now.date().year(),
            now.time().hour(), now.time().minute(), now.time().second()};
}

}  // namespace quorvel
