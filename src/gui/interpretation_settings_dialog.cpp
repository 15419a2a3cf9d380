// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/interpretation_settings_dialog.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "document/cquorvel_doc.h"
#include "gui/param_dialog_parts.h"

namespace quorvel {

namespace {

// Builds the interpretation settings dialog from the document's current settings and carries the
// edited values back. The constructor fills the controls, ReadFields turns them into a new
// settings value, and Confirm offers that value to the document and closes the dialog only if it
// is taken. OK and the smoothing button share this path and differ only in the flag passed to
// Confirm. The document's settings are not written directly here, so cancelling needs no undo.
ParamRange RangeOf(const FieldRange& range) {
    return ParamRange{range.minimum, range.maximum};
}

// The form layout makes a label for each row and ties it to the field, so an ampersand in the
// label text gives a shortcut that moves the focus to that field. Adding the field to the form
// also moves it into the box, whatever parent it was made with.
QGroupBox* FieldBox(QWidget* parent, const char* title,
                    std::initializer_list<std::pair<const char*, QLineEdit*>> fields) {
    auto* box = new QGroupBox(QString::fromUtf8(title), parent);
    auto* form = new QFormLayout(box);
    for (const auto& [label, field] : fields) form->addRow(QString::fromUtf8(label), field);
    return box;
}

}  // namespace

// Every control starts from the stored settings, and the document must outlive the dialog because
// doc_ is a reference. The three buttons are connected last, once all the fields they read exist.
InterpretationSettingsDialog::InterpretationSettingsDialog(CQuorvelDoc& doc, QWidget* parent)
    : QDialog(parent), doc_(doc) {
    setWindowTitle(QStringLiteral("USTAWIENIA"));
    // A reference, not a copy: it is only read while the controls are being filled.
    const InterpretationSettings& s = doc_.Processing().State().settings;

    auto* backgroundBox = new QGroupBox(QStringLiteral("Model &tła"), this);
    background_ =
        MakeRadioGroup(backgroundBox, {"bx+a", "cx^2+bx+a", "dx^3+cx^2+bx+a", "a*exp(bx)"},
                       QStringLiteral("background"));
    // The stored number selects the button here, and ReadFields stores the checked button's id in
    // the same setting. The order of the texts is therefore part of what the setting means, and
    // reordering them would change the model that a stored number selects.
    CheckRadio(background_, s.backgroundType);

    auto* methodBox = new QGroupBox(QStringLiteral("&Metoda wygładzania"), this);
    method_ = MakeRadioGroup(methodBox, {"Savitzky-Golay", "FFT", "Mediana", "Filtr adaptacyjny"},
                             QStringLiteral("method"));
    CheckRadio(method_, s.smoothingMethod);

    sgWindow_ = MakeIntField(this, QStringLiteral("sgWindow"), s.sgWindow);
    sgDegree_ = MakeIntField(this, QStringLiteral("sgDegree"), s.sgDegree);
    QGroupBox* sgBox = FieldBox(this, "Savitzky-&Golay",
                                {{"O&kno = ", sgWindow_}, {"&Stopień wielomianu = ", sgDegree_}});

    auto* fftBox = new QGroupBox(QStringLiteral("&FFT - częstotliwość odcięcia"), this);
    fftCutoff_ = MakeRadioGroup(fftBox, {"wykrywanie automatyczne", "wykrywanie ręczne"},
                                QStringLiteral("fft"));
    CheckRadio(fftCutoff_, s.fftCutoffMode);

    // The plain median's aperture stands beside its button, as the operator reads it.
    auto* medianBox = new QGroupBox(QStringLiteral("M&ediana"), this);
    // Built by hand instead of with MakeRadioGroup because the first button shares its row with
    // the aperture field, which needs a grid.
    medianKind_ = new QButtonGroup(medianBox);
    auto* medianGrid = new QGridLayout(medianBox);
    medianAperture_ = MakeIntField(this, QStringLiteral("medianAperture"), s.medianAperture);
    const char* medianTexts[] = {"mediana zwykla, apertura = ", "mediana iterowana M33",
                                 "mediana iterowana M333", "mediana iterowana M53",
                                 "mediana iterowana M35"};
    // The id serves as the stored medianKind, the grid row and the end of the object name. For
    // example, id 3 is "mediana iterowana M53" in row 3, named "median3". A new kind needs both a
    // text at the end of the array and a higher loop limit.
    for (int id = 0; id < 5; ++id) {
        auto* button = new QRadioButton(QString::fromUtf8(medianTexts[id]), medianBox);
        button->setObjectName(QStringLiteral("median%1").arg(id));
        medianKind_->addButton(button, id);
        medianGrid->addWidget(button, id, 0);
    }
    // Row 0 is the row of button 0, the plain median.
    medianGrid->addWidget(medianAperture_, 0, 1);
    // The aperture's label is the text of the button beside it.
    medianAperture_->setAccessibleName(QStringLiteral("apertura"));
    CheckRadio(medianKind_, s.medianKind);

    adaptiveWindow_ = MakeIntField(this, QStringLiteral("adaptiveWindow"), s.adaptiveWindow);
    adaptiveMaxDegree_ =
        MakeIntField(this, QStringLiteral("adaptiveMaxDegree"), s.adaptiveMaxDegree);
    QGroupBox* adaptiveBox =
        FieldBox(this, "Filt&r adaptacyjny",
                 {{"Ok&no = ", adaptiveWindow_}, {"Maksymalny sto&pień = ", adaptiveMaxDegree_}});
    // Placed inside the adaptive filter's box because the level is a parameter of that filter
    // alone.
    auto* confidenceBox = new QGroupBox(QStringLiteral("Poziom &ufności"), adaptiveBox);
    confidence_ = MakeRadioGroup(confidenceBox, {"95%", "99%"}, QStringLiteral("confidence"));
    CheckRadio(confidence_, s.adaptiveConfidence);
    // The cast holds because FieldBox gives its box a QFormLayout. A row added without a label
    // spans both columns.
    static_cast<QFormLayout*>(adaptiveBox->layout())->addRow(confidenceBox);

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    // Enter in a field then acts as OK and so runs the same checks.
    ok->setDefault(true);
    // Kept in a member, unlike the other two buttons, because SmoothButton() hands it out.
    smoothButton_ = new QPushButton(QStringLiteral("&Wygładzanie"), this);
    smoothButton_->setObjectName(QStringLiteral("smooth"));
    auto* cancel = new QPushButton(QStringLiteral("&Anuluj"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(ok, &QPushButton::clicked, this, &InterpretationSettingsDialog::accept);
    connect(smoothButton_, &QPushButton::clicked, this, &InterpretationSettingsDialog::Smooth);
    connect(cancel, &QPushButton::clicked, this, &InterpretationSettingsDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(backgroundBox, 0, 0);
    grid->addWidget(methodBox, 0, 1);
    grid->addWidget(sgBox, 1, 0);
    grid->addWidget(fftBox, 1, 1);
    grid->addWidget(medianBox, 2, 0);
    grid->addWidget(adaptiveBox, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(smoothButton_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The fields were made before the boxes that hold them: Tab follows the boxes row by row.
    ChainTabOrder({backgroundBox, methodBox, sgBox, fftBox, medianBox, adaptiveBox, ok,
                   smoothButton_, cancel});
}

// Starts from a copy of the stored settings, so a setting that has no control in this dialog keeps
// its value.
std::optional<InterpretationSettings> InterpretationSettingsDialog::ReadFields() {
    InterpretationSettings s = doc_.Processing().State().settings;
    s.backgroundType = background_->checkedId();
    s.smoothingMethod = method_->checkedId();
    s.fftCutoffMode = fftCutoff_->checkedId();
    s.medianKind = medianKind_->checkedId();
    s.adaptiveConfidence = confidence_->checkedId();
    // One reader serves all five fields and remembers a refusal, so a single Ok() test after the
    // last read covers them all.
    FieldReader reader(doc_.Op());
    s.sgWindow = reader.Read(sgWindow_, RangeOf(kSgWindowRange));
    s.sgDegree = reader.Read(sgDegree_, RangeOf(kSgDegreeRange));
    s.medianAperture = reader.Read(medianAperture_, RangeOf(kMedianApertureRange));
    s.adaptiveWindow = reader.Read(adaptiveWindow_, RangeOf(kAdaptiveWindowRange));
    s.adaptiveMaxDegree = reader.Read(adaptiveMaxDegree_, RangeOf(kAdaptiveMaxDegreeRange));
    if (!reader.Ok()) return std::nullopt;
    return s;
}

// The settings reach the document only if every field was accepted, because the test on s comes
// first and stops the evaluation. If the document refuses the set, the function returns before the
// dialog closes.
void InterpretationSettingsDialog::Confirm(bool smoothNow) {
    const std::optional<InterpretationSettings> s = ReadFields();
    if (!s || !doc_.Processing().ApplyInterpretationSettings(*s, smoothNow)) return;
    // The base class is named on purpose: a plain accept() would call the override below, which
    // calls Confirm again without end.
    QDialog::accept();
}

// Replaces the usual closing of a dialog, so accepting it goes through the checks first and may
// leave it open.
void InterpretationSettingsDialog::accept() {
    Confirm(false);
}

void InterpretationSettingsDialog::Smooth() {
    Confirm(true);
}

}  // namespace quorvel
