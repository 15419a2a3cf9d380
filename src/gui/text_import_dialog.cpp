// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/text_import_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>
#include <algorithm>

#include "core/curve_params.h"
#include "document/operator.h"

namespace quorvel {

namespace {
// The curve name's limit, as in the rename dialog.
constexpr int kNameChars = 12;
// Longest comment the field accepts; a prefilled comment with a very long file name is cut to this
// length.
constexpr int kCommentChars = 199;
}  // namespace

// Shows what was read from the file and proposes a name, comment and technique for the new curve.
// points must hold at least one potential, because the smallest and largest are dereferenced for
// the summary. Widgets created without a parent are taken over by the dialog when its layout
// receives them.
CQvImportTekstu::CQvImportTekstu(const TextImportResult& points, const QString& fileName,
                                 QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Import krzywej z pliku tekstowego"));
    const auto [lo, hi] = std::minmax_element(points.potential.begin(), points.potential.end());
    auto* info =
        new QLabel(QStringLiteral("Plik: %1\nPunktów: %2, kolumny: %3\nPotencjał: %4 ... %5 mV")
                       .arg(QFileInfo(fileName).fileName())
                       .arg(points.current.size())
                       .arg(points.hasTime ? QStringLiteral("czas, potencjał, prąd")
                                           : QStringLiteral("potencjał, prąd"))
                       .arg(*lo, 0, 'f', 1)
                       .arg(*hi, 0, 'f', 1));
    // Only the last suffix is dropped before the cut to 12 characters: "probe.v2.txt" gives
    // "probe.v2", and "pomiar_olow_2.txt" gives "pomiar_olow_".
    name_ = new QLineEdit(QFileInfo(fileName).completeBaseName().left(kNameChars));
    name_->setMaxLength(kNameChars);
    comment_ = new QLineEdit(QStringLiteral("Import: ") + QFileInfo(fileName).fileName());
    comment_->setMaxLength(kCommentChars);
    technique_ = new QComboBox;
    // An item's position serves as the technique number: Params() returns currentIndex() and the
    // preselection below uses a technique constant as an index. Reordering or inserting items
    // would change the technique given to the imported curve.
    for (const char* t : {"schodkowa", "NP", "DP", "SQW", "LSV"})
        technique_->addItem(QString::fromUtf8(t));
    technique_->setCurrentIndex(technique::DifferentialPulse);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Nazwa krzywej:"), name_);
    form->addRow(QStringLiteral("Komentarz:"), comment_);
    form->addRow(QStringLiteral("Technika:"), technique_);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Anuluj"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CQvImportTekstu::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CQvImportTekstu::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(info);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// Reads the widgets as they stand, so call it after the dialog was accepted. The name is trimmed
// here, while the comment keeps its outer spaces.
TextImportParams CQvImportTekstu::Params() const {
    return {name_->text().trimmed().toStdString(), comment_->text().toStdString(),
            technique_->currentIndex()};
}

// Refuses a name made only of spaces, which Params() would trim to nothing. The warning leaves the
// dialog open with the other entries intact.
void CQvImportTekstu::accept() {
    if (name_->text().trimmed().isEmpty()) {
        QMessageBox::warning(this, QString::fromUtf8(kProgramTitle),
                             QStringLiteral("Podaj nazwę krzywej"));
        return;
    }
    QDialog::accept();
}

}  // namespace quorvel
