// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/video_param.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "core/curve_store.h"

namespace quorvel {

namespace {

// Lays out a panel of labels once and afterwards only changes their texts and visibility. Update()
// takes the current curve from the store, ComposeParameterPanel() turns it into ready texts, and
// Show() copies those into the labels. Captions that stay the same come from Fixed(), while cells
// filled later come from Value() and are kept in members. Show() also keeps the texts in shown_,
// so Shown() reports what the panel displays.
QLabel* Fixed(const char* text, QWidget* parent) {
    return new QLabel(QString::fromUtf8(text), parent);
}

// Plain text format keeps a curve or file name containing something like "<b>" from being rendered
// as markup. The text can be selected with the mouse for copying.
QLabel* Value(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Label texts arrive as UTF-8 std::string, which fromStdString() decodes.
QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

QFrame* Line(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

// Creates every label that Show() writes to, so Show() can run only at the end. Vertical order on
// the panel follows the order of the calls that add to column.
CQvVideoParam::CQvVideoParam(QWidget* parent) : QWidget(parent) {
    // Sections stacked top to bottom, each its own grid so that long labels of one section do
    // not widen the narrow columns of another.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(3);
    // The grid joins the column at the moment of the call, so a section has to be requested where
    // it should appear, between the widgets and lines added directly.
    auto section = [&]() {
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(4);
        grid->setVerticalSpacing(1);
        column->addLayout(grid);
        return grid;
    };

    QGridLayout* head = section();
    // Shared by reference with labelled(), which advances it, so it goes back to 0 before each new
    // grid that uses labelled(). In this first grid the file name caption and value take rows 0
    // and 1, and the curve name lands on row 2.
    int row = 0;
    head->addWidget(Fixed("Nazwa pliku :", this), row++, 0, 1, 2);
    fileName_ = Value(this);
    head->addWidget(fileName_, row++, 0, 1, 2);  // up to 31 characters: a row of its own
    auto labelled = [&](QGridLayout* grid, const char* label, QLabel*& value) {
        // Top alignment keeps the caption beside the first line when a long value wraps.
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
    // A comment too long for this height scrolls inside the box and does not push the sections
    // below it down.
    comment_->setFixedHeight(48);
    column->addWidget(comment_);

    QGridLayout* method = section();
    row = 0;
    labelled(method, "Technika :", technique_);
    sampling_ = Value(this);
    method->addWidget(sampling_, row++, 0, 1, 2);
    labelled(method, "Zakres : ", range_);
    // The caption is a Value() too, because Show() sets its text together with the number.
    averagingLabel_ = Value(this);
    averagingValue_ = Value(this);
    method->addWidget(averagingLabel_, row, 0);
    method->addWidget(averagingValue_, row++, 1);
    method->setColumnStretch(1, 1);
    column->addWidget(Line(this));

    // Two tables share one grid: potentials in columns 0 to 3 and times in 5 to 8, with column 4
    // as the gap. Line i of both is on grid row 1 + i, below the headings.
    QGridLayout* values = section();
    values->addWidget(Fixed("POTENCJAŁ", this), 0, 0, 1, 4, Qt::AlignHCenter);
    values->addWidget(Fixed("CZAS", this), 0, 5, 1, 4, Qt::AlignHCenter);
    // The fourth potential's caption is empty because Show() supplies it; the first and third time
    // captions are replaced there as well.
    const std::array<const char*, 4> potentialLabels{"Ep", "Ek", "Es", ""};
    const std::array<const char*, 3> timeLabels{"td", "tw", "td"};
    for (int i = 0; i < 4; ++i) {
        potentialRows_[i] = {Fixed(potentialLabels[i], this), Fixed("=", this), Value(this),
                             Fixed("mV", this)};
        potentialRows_[i][2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        for (int c = 0; c < 4; ++c) values->addWidget(potentialRows_[i][c], 1 + i, c);
        // There are four potentials but three times, so the last grid row has no time cells.
        if (i < 3) {
            timeRows_[i] = {Fixed(timeLabels[i], this), Fixed("=", this), Value(this),
                            Fixed("ms", this)};
            timeRows_[i][2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            for (int c = 0; c < 4; ++c) values->addWidget(timeRows_[i][c], 1 + i, 5 + c);
        }
    }
    // Spare width goes to the value columns 2 and 7 and to the gap, so captions and units stay
    // close to their numbers.
    values->setColumnStretch(2, 1);
    values->setColumnStretch(4, 1);
    values->setColumnStretch(7, 1);
    column->addWidget(Line(this));

    QGridLayout* electrode = section();
    row = 0;
    labelled(electrode, "Elektroda :", electrode_);
    electrode->setColumnStretch(1, 1);

    QGridLayout* drops = section();
    // Drop i takes column 1 + i, its header on row 0 and its value on row 1; column 0 is for
    // captions and column 4 for the unit.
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
    // Each line holds a number, a potential and a time, in the order in which Show() fills them.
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
    // Brings the labels and row visibility in line with the initial shown_ before the first
    // Update(). The argument is shown_ itself, so the assignment that opens Show() is a
    // self-assignment here.
    Show(shown_);
}

// The count is tested first, so At() is not called on an empty store; ComposeParameterPanel() then
// receives null and supplies the texts for a panel without a curve.
void CQvVideoParam::Update(const CurveStore& store) {
    Show(ComposeParameterPanel(store.Count() > 0 ? store.At(store.CurrentIndex()) : nullptr));
}

// Writes every changeable label on each call, so no text of the previous curve remains. A value
// added to the panel needs its line here, otherwise it would keep stale text.
void CQvVideoParam::Show(const ParameterPanelTexts& t) {
    shown_ = t;
    fileName_->setText(Q(t.fileName));
    curveName_->setText(Q(t.curveName));
    date_->setText(Q(t.date));
    time_->setText(Q(t.time));
    comment_->setPlainText(Q(t.comment));
    technique_->setText(Q(t.technique));
    sampling_->setText(Q(t.sampling));
    range_->setText(Q(t.range));
    averagingLabel_->setText(Q(t.averagingLabel));
    averagingValue_->setText(Q(t.averagingValue));

    potentialRows_[0][2]->setText(Q(t.ep));
    potentialRows_[1][2]->setText(Q(t.ek));
    potentialRows_[2][2]->setText(Q(t.es));
    potentialRows_[3][0]->setText(Q(t.fourthLabel));
    potentialRows_[3][2]->setText(Q(t.fourthValue));
    // The whole row is switched, including the caption, "=" and unit, so no lone "= mV" is left
    // when the value does not apply.
    for (QLabel* cell : potentialRows_[2]) cell->setVisible(t.esShown);
    for (QLabel* cell : potentialRows_[3]) cell->setVisible(t.fourthShown);

    timeRows_[0][0]->setText(Q(t.time1Label));
    timeRows_[0][2]->setText(Q(t.time1Value));
    // The first time's unit is replaced along with its value; the other two rows keep the "ms"
    // given at construction.
    timeRows_[0][3]->setText(Q(t.time1Unit));
    timeRows_[1][2]->setText(Q(t.twValue));
    timeRows_[2][0]->setText(Q(t.time3Label));
    timeRows_[2][2]->setText(Q(t.time3Value));
    for (QLabel* cell : timeRows_[1]) cell->setVisible(t.twShown);
    for (QLabel* cell : timeRows_[2]) cell->setVisible(t.time3Shown);

    electrode_->setText(Q(t.electrode));
    for (int i = 0; i < 3; ++i) {
        dropHeaders_[i]->setText(Q(t.dropHeaders[i]));
        dropValues_[i]->setText(Q(t.dropValues[i]));
    }
    dropUnit_->setText(Q(t.dropUnit));
    channels_->setText(Q(t.channels));
    pausesHeading_->setText(Q(t.pausesHeading));
    // The bound comes from the label array, so t.pauses must have at least its seven entries.
    for (size_t k = 0; k < pauses_.size(); ++k) {
        pauses_[k][0]->setText(Q(t.pauses[k].number));
        pauses_[k][1]->setText(Q(t.pauses[k].potential));
        pauses_[k][2]->setText(Q(t.pauses[k].time));
    }
    bottomLine_->setText(Q(t.bottomLine));
}

}  // namespace quorvel
