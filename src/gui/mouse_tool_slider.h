// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QSlider;

namespace quorvel {

// What a mouse drag in the graph does, chosen on a slider with four labelled positions.
// The positions report the drag-behaviour codes of the graph (graph::Drag...).
class MouseToolSlider : public QWidget {
    Q_OBJECT
  public:
    explicit MouseToolSlider(QWidget* parent = nullptr);

    // The value of the current position: 0 "Aktywuj", 10 "Powiększ", 2 "Kursor", 3 "Przeglądaj".
    int Value() const;
    // Moves the pointer to label 1-4 without reporting a change (the program moves it itself).
    void SetPointer(int label);
    int Pointer() const;
    static int ValueOfLabel(int label);

  Q_SIGNALS:
    // The operator moved the pointer.
    void ValueChanged(int value);

  private:
    QSlider* slider_;
};

}  // namespace quorvel
