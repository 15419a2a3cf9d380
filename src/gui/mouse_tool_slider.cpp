// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mouse_tool_slider.h"

#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <array>

#include "gui/graph_control.h"

namespace quorvel {

namespace {
// Draws a horizontal slider with four labelled stops and turns its position into the
// drag-behaviour code the graph uses. One table pairs each label with its code; the slider's
// range, the label columns and both code lookups come from it, so the order of its rows is the
// order on screen. Callers number the labels from 1, while the slider and the table count from 0.
// A move by the operator leaves as ValueChanged carrying the code, never the position.
struct Position {
    const char* label;
    int value;
};
constexpr std::array<Position, 4> kPositions{{{"Aktywuj", graph::DragEvents},
                                              {"Powiększ", graph::DragZoom},
                                              {"Kursor", graph::DragCursors},
                                              {"Przeglądaj", graph::DragPan}}};
}  // namespace

MouseToolSlider::MouseToolSlider(QWidget* parent) : QWidget(parent), slider_(new QSlider(this)) {
    slider_->setOrientation(Qt::Horizontal);
    slider_->setRange(0, static_cast<int>(kPositions.size()) - 1);
    slider_->setPageStep(1);
    slider_->setTickPosition(QSlider::TicksBelow);
    slider_->setTickInterval(1);
    slider_->setAccessibleName(QStringLiteral("Tryb myszy:"));

    // Caption, slider and the four labels stacked so that they fit the form's 47-pixel row.
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(0);
    grid->setHorizontalSpacing(0);
    const int columns = static_cast<int>(kPositions.size());
    auto* caption = new QLabel(QStringLiteral("Tryb myszy:"), this);
    caption->setFont(small);
    grid->addWidget(caption, 0, 0, 1, columns);
    grid->addWidget(slider_, 1, 0, 1, columns);
    for (int i = 0; i < columns; ++i) {
        auto* label = new QLabel(QString::fromUtf8(kPositions[i].label), this);
        label->setFont(small);
        Qt::Alignment align = Qt::AlignHCenter;
        if (i == 0) align = Qt::AlignLeft;
        // The outer labels hug the edges, as the ends of the slider do; the middle ones are
        // centred in their columns.
        if (i + 1 == columns) align = Qt::AlignRight;
        grid->addWidget(label, 2, i, align | Qt::AlignTop);
    }
    // The index needs no check here, since setRange keeps the position within the table.
    connect(slider_, &QSlider::valueChanged, this,
            [this](int position) { Q_EMIT ValueChanged(kPositions[position].value); });
}

int MouseToolSlider::Value() const {
    return kPositions[slider_->value()].value;
}

void MouseToolSlider::SetPointer(int label) {
    if (label < 1 || label > static_cast<int>(kPositions.size())) return;
    // Without the block, setValue would reach the lambda above and send ValueChanged. Label 3
    // becomes position 2.
    const QSignalBlocker block(slider_);
    slider_->setValue(label - 1);
}

int MouseToolSlider::Pointer() const {
    return slider_->value() + 1;
}

int MouseToolSlider::ValueOfLabel(int label) {
    // Unlike SetPointer, which ignores a label out of range, this must return something and falls
    // back to the first row's code.
    if (label < 1 || label > static_cast<int>(kPositions.size())) return graph::DragEvents;
    return kPositions[label - 1].value;
}

}  // namespace quorvel
