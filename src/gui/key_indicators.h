// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QStringList>
#include <array>

class QLabel;
class QStatusBar;
class QTimer;

namespace quorvel {

// The "CAP", "NUM" and "SCRL" panes of the status bar. The state comes from the keyboard's
// lock lights where the system shows them; otherwise it follows the lock keys pressed while the
// program has the focus.
class KeyIndicators : public QObject {
    Q_OBJECT
  public:
    explicit KeyIndicators(QStatusBar& bar);
    ~KeyIndicators() override;

    bool IsOn(int index) const { return on_[index]; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Poll();
    void Show();

    std::array<QLabel*, 3> panes_;
    std::array<bool, 3> on_{false, false, false};
    std::array<QStringList, 3> lights_;
    QTimer* timer_;
};

}  // namespace quorvel
