// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/report_printing.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "document/cquorvel_doc.h"
#include "document/messages.h"
#include "gui/report_dialog.h"
#include "printing/report_output.h"

namespace quorvel {

namespace {

constexpr const char* kPdfFilter = "Pliki PDF (*.pdf)";

// A printer set up for a report: the job name, A4 unless the operator picks another paper.
void SetUpPrinter(QPrinter& printer) {
    printer.setDocName(QString::fromUtf8(kReportJobName));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    // A report is printed whole; the dialog offers the one range 1-1.
    printer.setFromTo(1, 1);
}

// The report on screen as it will print; its toolbar also offers the page setup and printing.
void PreviewData(QWidget* parent, int kind, const ReportData& data) {
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QString::fromUtf8(ReportKindName(kind)));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [kind, &data](QPrinter* target) { PaintReport(*target, kind, data); });
    preview.exec();
}

}  // namespace

void PrintReport(QWidget* parent, CQuorvelDoc& doc, int kind) {
    const std::optional<ReportData> data = doc.Reports().Prepare(kind, ReportClockNow());
    if (!data) return;
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, 1);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setWindowTitle(QStringLiteral("Drukuj"));
    if (dialog.exec() != QDialog::Accepted) return;
    // A printer that refuses the job ends the print without a message.
    PaintReport(printer, kind, *data);
}

void EditReportSettings(QWidget* parent, CQuorvelDoc& doc) {
    if (!doc.Reports().RequireSingleCurve()) return;
    QvPrintU dialog(doc.Reports().Settings(), parent);
    dialog.SetPreview([&dialog, &doc](const ReportSettings& typed) {
        std::optional<ReportData> data = doc.Reports().Prepare(typed.reportKind, ReportClockNow());
        if (!data) return;
        data->settings = typed;
        PreviewData(&dialog, typed.reportKind, *data);
    });
    if (dialog.exec() != QDialog::Accepted) return;
    doc.Reports().SetSettings(dialog.Settings());
    if (dialog.Printing()) PrintReport(parent, doc, doc.Reports().Settings().reportKind);
}

QString SaveReportAsPdf(QWidget* parent, CQuorvelDoc& doc, const QString& chosenPath) {
    const int kind = doc.Reports().Settings().reportKind;
    if (!doc.Reports().RequireSingleCurve()) return {};
    QString path = chosenPath;
    if (path.isEmpty()) {
        // The overwrite question is ours, so that it is asked in the program's words.
        path = QFileDialog::getSaveFileName(parent, QStringLiteral("Zapisz raport jako PDF"),
                                            QString(), QString::fromUtf8(kPdfFilter), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
        if (path.isEmpty()) return {};
    }
    if (QFileInfo(path).suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".pdf");
    if (QFileInfo::exists(path) &&
        !doc.Op().AskYesNo(QStringLiteral("Plik %1 już istnieje.\nCzy zastąpić go raportem?")
                               .arg(QFileInfo(path).fileName())
                               .toStdString(),
                           "Zastąpienie pliku raportu"))
        return {};
    const std::optional<ReportData> data = doc.Reports().Prepare(kind, ReportClockNow());
    if (!data) return {};
    if (!WriteReportPdf(path, kind, *data)) {
        doc.Op().ShowMessage("Błąd podczas zapisu raportu do pliku", kErrorCaption);
        return {};
    }
    return path;
}

}  // namespace quorvel
