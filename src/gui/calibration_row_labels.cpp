// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/calibration_row_labels.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "calibration/calibration_texts.h"
#include "document/calibration_state.h"

namespace quorvel {

namespace {

// Fills a caller's grid with a bold header line and one line of cells per data row, then hands
// back the edits in the order of the rows, so the caller can pair both by index. The widgets
// belong to owner; the returned pointers are for access only. Cell shows its text as plain text,
// so a file or curve name containing markup appears literally.
QLabel* Cell(QWidget* owner, const std::string& text, const QString& name) {
    auto* label = new QLabel(QString::fromStdString(text), owner);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

// Without rows the grid gets its headers alone and the result is empty.
std::vector<QLineEdit*> AddCalibrationRows(QGridLayout* grid, QWidget* owner,
                                           const std::vector<CalibrationDataRow>& rows,
                                           const char* editHeader, const char* editPrefix) {
    const char* headers[] = {"Nazwa pliku", "Nazwa krzywej", "Wysokość piku/fali", editHeader};
    QLabel* editLabel = nullptr;
    for (int c = 0; c < 4; ++c) {
        auto* header = new QLabel(QString::fromUtf8(headers[c]), owner);
        // Overwritten on each pass, so after the loop it holds the last header, the one above the
        // edits.
        editLabel = header;
        QFont bold = header->font();
        bold.setBold(true);
        header->setFont(bold);
        grid->addWidget(header, 0, c);
    }
    std::vector<QLineEdit*> edits;
    for (size_t i = 0; i < rows.size(); ++i) {
        const CalibrationDataRow& row = rows[i];
        const int line = static_cast<int>(i) + 1;
        const QString n = QString::number(i);
        QLabel* file = Cell(owner, row.hasCurve ? ShortFileName(row.fileName) : std::string(),
                            QStringLiteral("file") + n);
        // The whole path stays at hand for a name that was shortened.
        file->setToolTip(QString::fromStdString(row.fileName));
        grid->addWidget(file, line, 0);
        grid->addWidget(Cell(owner, row.curveName, QStringLiteral("curve") + n), line, 1);
        QLabel* height = Cell(owner, FormatHeightAuto(row.height), QStringLiteral("height") + n);
        height->setFont(QFont(QStringLiteral("Monospace")));
        grid->addWidget(height, line, 2);
        auto* edit = new QLineEdit(owner);
        edit->setObjectName(QString::fromLatin1(editPrefix) + n);
        // The limit also cuts text that a dialog sets later with setText, not just what is typed.
        edit->setMaxLength(12);
        grid->addWidget(edit, line, 3);
        // A screen reader says which row the field is in: the column, then the curve.
        QString name = QString(editLabel->text()).remove(QLatin1Char('&'));
        // A header "&Stężenie" and a curve "c1" give "Stężenie c1"; a row whose curve has no name
        // is called by the column alone.
        if (!row.curveName.empty())
            name += QStringLiteral(" ") + QString::fromStdString(row.curveName);
        edit->setAccessibleName(name);
        edits.push_back(edit);
    }
    // The column header's letter reaches the first row.
    if (!edits.empty()) editLabel->setBuddy(edits.front());
    return edits;
}

}  // namespace quorvel
