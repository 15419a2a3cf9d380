// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/advanced_dialog.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "analyzer/param_rules.h"
#include "document/operator.h"
#include "gui/param_dialog_parts.h"

namespace quorvel {

namespace {

// Shows part of the measurement settings as check boxes, channel names and a program path, and
// leaves the settings untouched until the operator saves. The constructor fills the widgets first,
// then connects their signals, and UpdateEnabling keeps dependent widgets in step with the boxes
// that govern them. On saving, accept copies the state of the widgets, disabled ones included,
// into an AdvancedInput and lets ApplyAdvanced decide; when that returns false, a message is shown
// and the dialog stays open.
constexpr const char* kProgramFilter = "Pliki QVCFG (*.qvcfg)|*.qvcfg||";

// Tries a real open instead of looking at permissions, and the file closes again on return. The
// answer holds for that moment only. An empty path or a directory gives false before any open.
bool Readable(const QString& path) {
    if (path.isEmpty() || QFileInfo(path).isDir()) return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

}  // namespace

AdvancedDialog::AdvancedDialog(MeasurementSettings& settings, Operator& op, QWidget* parent)
    : QDialog(parent), settings_(settings), op_(op) {
    setWindowTitle(QStringLiteral("Ustawienia zaawansowane"));
    const CurveParams& pulse = settings_.pulse;

    rawData_ = new QCheckBox(Mnemonic("Zapisuj dane nieuśrednione", 'n'), this);
    rawData_->setObjectName(QStringLiteral("rawData"));
    rawData_->setChecked(pulse[slot::RawDataFlag] != 0);

    auto* programBox = new QGroupBox(this);
    auto* programLayout = new QGridLayout(programBox);
    programInFile_ = new QCheckBox(Mnemonic("Program pomiaru w pliku", 'p'), programBox);
    programInFile_->setObjectName(QStringLiteral("programInFile"));
    programInFile_->setChecked(settings_.programInFile);
    chooseFile_ = new QPushButton(Mnemonic("Wybierz plik", 'w'), programBox);
    chooseFile_->setObjectName(QStringLiteral("chooseFile"));
    // This label is also where the chosen path is kept: accept reads it back from the text.
    // Shortening or decorating the text for display would change the path that is saved.
    programPath_ = new QLabel(QString::fromStdString(settings_.programFilePath), programBox);
    programPath_->setObjectName(QStringLiteral("programPath"));
    programPath_->setAccessibleName(QStringLiteral("Plik programu pomiaru"));
    programPath_->setWordWrap(true);
    programPath_->setMinimumWidth(300);
    programLayout->addWidget(programInFile_, 0, 0);
    programLayout->addWidget(chooseFile_, 0, 1);
    programLayout->addWidget(programPath_, 1, 0, 1, 2);

    auto* multiBox = new QGroupBox(this);
    auto* multiLayout = new QGridLayout(multiBox);
    multiElectrode_ = new QCheckBox(Mnemonic("Pomiar wieloelektrodowy", 'e'), multiBox);
    multiElectrode_->setObjectName(QStringLiteral("multiElectrode"));
    // Multi-electrode measurement is one value of the Electrode slot, not a flag of its own, so it
    // excludes the other electrode types. The note at the bottom of the box tells the operator so.
    multiElectrode_->setChecked(pulse[slot::Electrode] == electrode::MultiElectrode);
    multiLayout->addWidget(multiElectrode_, 0, 0, 1, 4);
    const auto channels = MaskChannels(pulse[slot::ChannelMask]);
    for (int i = 0; i < kChannelCount; ++i) {
        // Texts and object names count from 1 while the arrays count from 0: channels_[0] is
        // "channel1", and its "&" makes Alt+1 its shortcut.
        const QString n = QString::number(i + 1);
        channels_[i] = new QCheckBox(QStringLiteral("Kanał &") + n, multiBox);
        channels_[i]->setObjectName(QStringLiteral("channel") + n);
        channels_[i]->setChecked(channels[i]);
        names_[i] = new QLineEdit(QString::fromStdString(settings_.channelNames[i]), multiBox);
        names_[i]->setObjectName(QStringLiteral("channelName") + n);
        names_[i]->setAccessibleName(QStringLiteral("Nazwa kanału ") + n);
        names_[i]->setMaximumWidth(120);
        // Two columns of four channels.
        const int row = 1 + i % 4;
        // Each group of four takes a pair of grid columns, box then name. For i = 5 the row is 2,
        // the box is in column 2 and the name in column 3. Row 0 holds the multi-electrode box and
        // row 5 the note, so channels must stay within rows 1 to 4.
        const int column = (i / 4) * 2;
        multiLayout->addWidget(channels_[i], row, column);
        multiLayout->addWidget(names_[i], row, column + 1);
        // Connected after this box got its state; otherwise setChecked could run UpdateEnabling
        // while later entries of channels_ and names_ are still null.
        connect(channels_[i], &QCheckBox::toggled, this, &AdvancedDialog::UpdateEnabling);
    }
    auto* note = new QLabel(
        QStringLiteral("UWAGA: Włączenie opcji \"Pomiar wieloelektrodowy\"  powoduje brak "
                       "możliwości wyboru typu elektrody!"),
        multiBox);
    note->setWordWrap(true);
    multiLayout->addWidget(note, 5, 0, 1, 4);

    auto* save = new QPushButton(Mnemonic("Zapisz zmiany", 'z'), this);
    save->setObjectName(QStringLiteral("save"));
    save->setDefault(true);
    auto* cancel = new QPushButton(Mnemonic("Anuluj", 'a'), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rawData_);
    layout->addWidget(programBox);
    layout->addWidget(multiBox);
    layout->addLayout(buttons);

    connect(save, &QPushButton::clicked, this, &AdvancedDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &AdvancedDialog::reject);
    connect(chooseFile_, &QPushButton::clicked, this, &AdvancedDialog::ChooseProgramFile);
    connect(programInFile_, &QCheckBox::toggled, this, &AdvancedDialog::UpdateEnabling);
    connect(multiElectrode_, &QCheckBox::toggled, this, &AdvancedDialog::UpdateEnabling);
    // The initial states were set before the connections existed, so no signal has adjusted the
    // enabling yet.
    UpdateEnabling();
}

// Changes only what can be edited. Check marks and names survive, so switching multi-electrode off
// and on again brings back the same selection.
void AdvancedDialog::UpdateEnabling() {
    chooseFile_->setEnabled(programInFile_->isChecked());
    const bool multi = multiElectrode_->isChecked();
    for (int i = 0; i < kChannelCount; ++i) {
        channels_[i]->setEnabled(multi);
        // A name needs both conditions: with the multi-electrode box off, even a ticked channel
        // has its name locked.
        names_[i]->setEnabled(multi && channels_[i]->isChecked());
    }
}

void AdvancedDialog::ChooseProgramFile() {
    // A cancelled choice leaves the earlier path in place. The new path is not tested here but
    // when the changes are saved.
    if (auto path = op_.ChooseOpenFile(kProgramFilter)) {
        programPath_->setText(QString::fromStdString(*path));
    }
}

void AdvancedDialog::accept() {
    AdvancedInput in;
    in.rawData = rawData_->isChecked();
    in.programInFile = programInFile_->isChecked();
    in.programPath = programPath_->text().toStdString();
    // With the option off no file is opened and this is false, so it says something about the path
    // only together with programInFile.
    in.programReadable = in.programInFile && Readable(programPath_->text());
    in.multiElectrode = multiElectrode_->isChecked();
    for (int i = 0; i < kChannelCount; ++i) {
        in.channels[i] = channels_[i]->isChecked();
        in.names[i] = names_[i]->text().toStdString();
    }
    // Must come before QDialog::accept, since a refusal has to leave the dialog open with the
    // operator's entries intact.
    if (!ApplyAdvanced(in, settings_)) {
        op_.ShowMessage(kProgramFileMissingText);
        return;
    }
    QDialog::accept();
}

}  // namespace quorvel
