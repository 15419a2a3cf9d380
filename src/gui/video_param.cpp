// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/video_param.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "core/curve.h"
#include "core/curve_params.h"
#include "core/curve_store.h"

namespace quorvel {

namespace {

constexpr int kFileNameChars = 30;

template <size_t N>
QString Pick(const std::array<const char*, N>& texts, int index) {
    if (index < 0 || index >= static_cast<int>(N)) return QString();
    return QString::fromUtf8(texts[index]);
}

const std::array<const char*, 4> kPulseTechniques{"schodkowa", "NP", "DP", "SQW"};
const std::array<const char*, 3> kSweeps{" ", ", cykliczna", ", wielocykliczna"};
const std::array<const char*, 2> kModes{"polarograf.", "woltamper."};
const std::array<const char*, 2> kSamplings{"pojedyncze", "podwójne"};
const std::array<const char*, 7> kElectrodes{"DME",
                                             "stała",
                                             "CGMDE",
                                             "mikroelektroda",
                                             "mikroelektroda stała",
                                             "mikroelektroda CGMDE",
                                             "układ wieloel."};
const std::array<const char*, 4> kCgmdeModes{", jedna kropla", ", sekwencja kropli", ", i-t",
                                             ", i-t sumowanie"};
const std::array<const char*, 3> kCells{", naczynie 2-elektrodowe", ", naczynie 3-elektrodowe",
                                        ", naczynie wewnętrzne"};

QString Num4(int value) {
    return QString::asprintf("%4d", value);
}

QString ShortFileName(const std::string& utf8) {
    QString name = QString::fromStdString(utf8);
    if (name.size() > kFileNameChars) {
        name = QStringLiteral("...") + name.right(kFileNameChars - 3);
    }
    return (name + QLatin1Char(' ')).toLower();
}

}  // namespace

VideoParamTexts ComposeVideoParam(const Curve* curve) {
    VideoParamTexts t;
    if (curve == nullptr) return t;
    auto p = [curve](int slotIndex) { return curve->GetParam(slotIndex); };
    const int tech = p(slot::Technique);
    const bool linear = tech == technique::LinearSweep;
    const int sweepMode = p(slot::SweepMode);

    t.fileName = ShortFileName(curve->GetFileName());
    t.curveName = QString::fromStdString(curve->GetName()) + QLatin1Char(' ');
    t.date = QString::asprintf("%2d/%02d/%4d ", p(slot::Day), p(slot::Month), p(slot::Year));
    t.time = QString::asprintf("%02d:%02d:%02d ", p(slot::Hour), p(slot::Minute), p(slot::Second));
    t.comment = QString::fromStdString(curve->GetComment());

    if (linear) {
        t.technique = QStringLiteral("LSV") + Pick(kSweeps, sweepMode) + QStringLiteral(", ") +
                      QString::asprintf("%d ", p(slot::PointCount)) + QStringLiteral("punktów");
        t.sampling =
            QStringLiteral("dE/dt  : ") + QString::fromUtf8(ScanRateName(p(slot::StepOrRate)));
    } else {
        t.technique = Pick(kPulseTechniques, tech) + Pick(kSweeps, sweepMode) +
                      QStringLiteral(", ") + Pick(kModes, p(slot::MeasurementMode) != 0 ? 1 : 0);
        const int mask = p(slot::ChannelMask);
        if (mask > 0) {
            t.channels = QStringLiteral("Kanały : ");
            for (int channel = 1; channel <= 8; ++channel) {
                if (mask & (1 << (8 - channel))) t.channels += QString::asprintf("%1d ", channel);
            }
        }
        t.sampling = QStringLiteral("Próbkowanie : ") + Pick(kSamplings, p(slot::Sampling)) +
                     QString::asprintf(", %d ", p(slot::PointCount)) + QStringLiteral("punktów");
    }
    t.range = QString::fromUtf8(RangeName(UnitCodeFor(p(slot::CurrentRange), p(slot::Electrode))));

    if (p(slot::Averaging) >= 2) {
        t.averagingLabel = QStringLiteral("Uśrednianie : ");
        t.averagingValue = QString::asprintf("%d ", p(slot::Averaging));
    }
    if (linear && sweepMode == 2) {
        t.averagingLabel = QStringLiteral("Liczba cykli : ");
        t.averagingValue = QString::number(p(slot::Averaging));
    }

    t.ep = Num4(p(slot::StartPotential));
    t.ek = Num4(p(slot::EndPotential));
    t.esShown = !linear;
    if (!linear) t.es = Num4(p(slot::StepOrRate));
    if (tech == technique::NormalPulse) {
        t.fourthLabel = QStringLiteral("E0");
    } else if (tech == technique::DifferentialPulse || tech == technique::SquareWave) {
        t.fourthLabel = QStringLiteral("dE");
    } else if (linear && sweepMode == 2 && p(slot::StartPotentialOption) == 1) {
        t.fourthLabel = QStringLiteral("Es");
    }
    t.fourthShown = !t.fourthLabel.isEmpty();
    if (t.fourthShown) t.fourthValue = Num4(p(slot::PulseAmplitude));

    if (linear) {
        t.twShown = false;
        t.time3Shown = false;
        if (p(slot::StartPotentialOption) != 0) {
            t.time1Label = QStringLiteral("ts");
            t.time1Unit = QStringLiteral("s");
        } else {
            t.time1Label = QStringLiteral("td");
            t.time1Unit = QStringLiteral("ms");
        }
        t.time1Value = Num4(p(slot::DelayTime));
    } else {
        t.time1Label = QStringLiteral("tp");
        t.time1Value = Num4(p(slot::PulseTime));
        t.twValue = Num4(p(slot::WaitTime));
        t.time3Label = p(slot::MeasurementMode) != 0 ? QStringLiteral("td") : QStringLiteral("tk");
        t.time3Value = Num4(p(slot::DelayTime));
    }

    const int electrodeCode = p(slot::Electrode);
    t.electrode = Pick(kElectrodes, electrodeCode);
    if (electrodeCode == electrode::Cgmde || electrodeCode == electrode::CgmdeMicro) {
        t.electrode += Pick(kCgmdeModes, p(slot::CgmdeMode));
    }
    t.electrode += Pick(kCells, p(slot::Cell));

    if (electrodeCode == electrode::Cgmde) {
        t.dropHeaders = {QStringLiteral("kropla"), QStringLiteral("impuls"),
                         QStringLiteral("przerwa")};
        const int gap = p(slot::CgmdeMode) > 1
                            ? p(slot::DelayTime) + 2 * (p(slot::PulseTime) + p(slot::WaitTime))
                            : p(slot::CgmdePauseTime);
        t.dropValues = {Num4(p(slot::CgmdeImpulseCount)), Num4(p(slot::CgmdeValveTime)), Num4(gap)};
        t.dropUnit = QStringLiteral("ms");
    }

    const int pauseCount = std::min(p(slot::PauseCount), slot::kPauseSlots);
    if (electrodeCode != electrode::Dme && pauseCount > 0) {
        t.pausesHeading = QStringLiteral("PRZERWY");
        for (int k = 0; k < pauseCount; ++k) {
            t.pauses[k].number = QString::asprintf("%1d.", k + 1);
            t.pauses[k].potential = QString::asprintf("%4d mV", p(slot::PausePotential + k));
            t.pauses[k].time = QString::asprintf("%02d:%02d", p(slot::PauseMinutes + k),
                                                 p(slot::PauseSeconds + k));
        }
    }
    if (p(slot::RawDataFlag) != 0) t.bottomLine = QStringLiteral("Dane nieuśrednione");
    return t;
}

namespace {

QLabel* Fixed(const char* text, QWidget* parent) {
    return new QLabel(QString::fromUtf8(text), parent);
}

QLabel* Value(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QFrame* Line(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

CQvVideoParam::CQvVideoParam(QWidget* parent) : QWidget(parent) {
    // Sections stacked top to bottom, each its own grid so that long labels of one section do
    // not widen the narrow columns of another.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(3);
    auto section = [&]() {
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(4);
        grid->setVerticalSpacing(1);
        column->addLayout(grid);
        return grid;
    };

    QGridLayout* head = section();
    int row = 0;
    head->addWidget(Fixed("Nazwa pliku :", this), row++, 0, 1, 2);
    fileName_ = Value(this);
    head->addWidget(fileName_, row++, 0, 1, 2);  // up to 31 characters: a row of its own
    auto labelled = [&](QGridLayout* grid, const char* label, QLabel*& value) {
        grid->addWidget(Fixed(label, this), row, 0, Qt::AlignTop);
        value = Value(this);
        value->setWordWrap(true);
        grid->addWidget(value, row++, 1);
    };
    labelled(head, "Nazwa krzywej :", curveName_);
    labelled(head, "Data :", date_);
    labelled(head, "Godzina :", time_);
    head->setColumnStretch(1, 1);

    comment_ = new QPlainTextEdit(this);
    comment_->setReadOnly(true);
    comment_->setFixedHeight(48);
    column->addWidget(comment_);

    QGridLayout* method = section();
    row = 0;
    labelled(method, "Technika :", technique_);
    sampling_ = Value(this);
    method->addWidget(sampling_, row++, 0, 1, 2);
    labelled(method, "Zakres : ", range_);
    averagingLabel_ = Value(this);
    averagingValue_ = Value(this);
    method->addWidget(averagingLabel_, row, 0);
    method->addWidget(averagingValue_, row++, 1);
    method->setColumnStretch(1, 1);
    column->addWidget(Line(this));

    QGridLayout* values = section();
    values->addWidget(Fixed("POTENCJAŁ", this), 0, 0, 1, 4, Qt::AlignHCenter);
    values->addWidget(Fixed("CZAS", this), 0, 5, 1, 4, Qt::AlignHCenter);
    const std::array<const char*, 4> potentialLabels{"Ep", "Ek", "Es", ""};
    const std::array<const char*, 3> timeLabels{"td", "tw", "td"};
    for (int i = 0; i < 4; ++i) {
        potentialRows_[i] = {Fixed(potentialLabels[i], this), Fixed("=", this), Value(this),
                             Fixed("mV", this)};
        potentialRows_[i][2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        for (int c = 0; c < 4; ++c) values->addWidget(potentialRows_[i][c], 1 + i, c);
        if (i < 3) {
            timeRows_[i] = {Fixed(timeLabels[i], this), Fixed("=", this), Value(this),
                            Fixed("ms", this)};
            timeRows_[i][2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            for (int c = 0; c < 4; ++c) values->addWidget(timeRows_[i][c], 1 + i, 5 + c);
        }
    }
    values->setColumnStretch(2, 1);
    values->setColumnStretch(4, 1);
    values->setColumnStretch(7, 1);
    column->addWidget(Line(this));

    QGridLayout* electrode = section();
    row = 0;
    labelled(electrode, "Elektroda :", electrode_);
    electrode->setColumnStretch(1, 1);

    QGridLayout* drops = section();
    for (int i = 0; i < 3; ++i) {
        dropHeaders_[i] = Value(this);
        dropValues_[i] = Value(this);
        dropHeaders_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        dropValues_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        drops->addWidget(dropHeaders_[i], 0, 1 + i);
        drops->addWidget(dropValues_[i], 1, 1 + i);
    }
    drops->addWidget(Fixed("Generacja :", this), 1, 0);
    dropUnit_ = Value(this);
    drops->addWidget(dropUnit_, 1, 4);
    drops->addWidget(Fixed("Kalibracja :", this), 2, 0);
    drops->setColumnStretch(1, 1);
    drops->setColumnStretch(2, 1);
    drops->setColumnStretch(3, 1);

    channels_ = Value(this);
    column->addWidget(channels_);
    column->addWidget(Line(this));
    pausesHeading_ = Value(this);
    column->addWidget(pausesHeading_, 0, Qt::AlignHCenter);
    QGridLayout* pauses = section();
    for (int k = 0; k < static_cast<int>(pauses_.size()); ++k) {
        pauses_[k] = {Value(this), Value(this), Value(this)};
        pauses->addWidget(pauses_[k][0], k, 0);
        pauses->addWidget(pauses_[k][1], k, 1, Qt::AlignRight);
        pauses->addWidget(pauses_[k][2], k, 2, Qt::AlignRight);
    }
    pauses->setColumnStretch(1, 1);
    pauses->setColumnStretch(2, 1);
    column->addWidget(Line(this));
    bottomLine_ = Value(this);
    column->addWidget(bottomLine_);
    column->addStretch(1);
    Show(shown_);
}

void CQvVideoParam::Update(const CurveStore& store) {
    Show(ComposeVideoParam(store.Count() > 0 ? store.At(store.CurrentIndex()) : nullptr));
}

void CQvVideoParam::Show(const VideoParamTexts& t) {
    shown_ = t;
    fileName_->setText(t.fileName);
    curveName_->setText(t.curveName);
    date_->setText(t.date);
    time_->setText(t.time);
    comment_->setPlainText(t.comment);
    technique_->setText(t.technique);
    sampling_->setText(t.sampling);
    range_->setText(t.range);
    averagingLabel_->setText(t.averagingLabel);
    averagingValue_->setText(t.averagingValue);

    potentialRows_[0][2]->setText(t.ep);
    potentialRows_[1][2]->setText(t.ek);
    potentialRows_[2][2]->setText(t.es);
    potentialRows_[3][0]->setText(t.fourthLabel);
    potentialRows_[3][2]->setText(t.fourthValue);
    for (QLabel* cell : potentialRows_[2]) cell->setVisible(t.esShown);
    for (QLabel* cell : potentialRows_[3]) cell->setVisible(t.fourthShown);

    timeRows_[0][0]->setText(t.time1Label);
    timeRows_[0][2]->setText(t.time1Value);
    timeRows_[0][3]->setText(t.time1Unit);
    timeRows_[1][2]->setText(t.twValue);
    timeRows_[2][0]->setText(t.time3Label);
    timeRows_[2][2]->setText(t.time3Value);
    for (QLabel* cell : timeRows_[1]) cell->setVisible(t.twShown);
    for (QLabel* cell : timeRows_[2]) cell->setVisible(t.time3Shown);

    electrode_->setText(t.electrode);
    for (int i = 0; i < 3; ++i) {
        dropHeaders_[i]->setText(t.dropHeaders[i]);
        dropValues_[i]->setText(t.dropValues[i]);
    }
    dropUnit_->setText(t.dropUnit);
    channels_->setText(t.channels);
    pausesHeading_->setText(t.pausesHeading);
    for (size_t k = 0; k < pauses_.size(); ++k) {
        pauses_[k][0]->setText(t.pauses[k].number);
        pauses_[k][1]->setText(t.pauses[k].potential);
        pauses_[k][2]->setText(t.pauses[k].time);
    }
    bottomLine_->setText(t.bottomLine);
}

}  // namespace quorvel
