// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/key_indicators.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

namespace quorvel {

namespace {
// Shows the three lock keys as status bar panes that are enabled when the lock is on and greyed
// when it is off. The arrays below and the class's own arrays share one index, so entry i is the
// same key in all of them. Each key has one of two sources: Poll reads its lights on a timer, or,
// when the constructor found none, eventFilter flips its state on key presses. Both end in Show.
constexpr std::array<const char*, 3> kTexts{"CAP", "NUM", "SCRL"};
constexpr std::array<const char*, 3> kLightSuffix{"::capslock", "::numlock", "::scrolllock"};
constexpr std::array<int, 3> kKeys{Qt::Key_CapsLock, Qt::Key_NumLock, Qt::Key_ScrollLock};
constexpr int kPollMs = 300;
constexpr const char* kLightFolder = "/sys/class/leds";
}  // namespace

KeyIndicators::KeyIndicators(QStatusBar& bar) : QObject(&bar), timer_(new QTimer(this)) {
    const QStringList entries = QDir(QString::fromLatin1(kLightFolder)).entryList(QDir::Dirs);
    for (size_t i = 0; i < panes_.size(); ++i) {
        auto* pane = new QLabel(QString::fromLatin1(kTexts[i]), &bar);
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pane->setAlignment(Qt::AlignCenter);
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 10);
        bar.addPermanentWidget(pane);
        panes_[i] = pane;
        for (const QString& entry : entries) {
            // Several keyboards may each have a light, so all matches are kept. An entry
            // "input3::capslock" gives "/sys/class/leds/input3::capslock/brightness".
            if (entry.endsWith(QString::fromLatin1(kLightSuffix[i]))) {
                lights_[i] << QString::fromLatin1(kLightFolder) + '/' + entry + "/brightness";
            }
        }
    }
    qApp->installEventFilter(this);
    connect(timer_, &QTimer::timeout, this, &KeyIndicators::Poll);
    timer_->start(kPollMs);
    // Sets the panes now instead of after the first 300 ms.
    Poll();
}

KeyIndicators::~KeyIndicators() {
    qApp->removeEventFilter(this);
}

void KeyIndicators::Poll() {
    for (size_t i = 0; i < lights_.size(); ++i) {
        // Without a light the state belongs to eventFilter and must not be reset here.
        if (lights_[i].isEmpty()) continue;
        bool on = false;
        for (const QString& path : lights_[i]) {
            QFile file(path);
            // One lit light is enough. "0" with its line end is off, "1" is on, and a file that
            // cannot be opened counts as off.
            if (file.open(QIODevice::ReadOnly) && file.readAll().trimmed() != "0") on = true;
        }
        on_[i] = on;
    }
    Show();
}

void KeyIndicators::Show() {
    for (size_t i = 0; i < panes_.size(); ++i) panes_[i]->setEnabled(on_[i]);
}

bool KeyIndicators::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The application sees each press once per receiving widget chain; count the window's.
        if (!key->isAutoRepeat() && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            for (size_t i = 0; i < kKeys.size(); ++i) {
                if (key->key() == kKeys[i] && lights_[i].isEmpty()) {
                    // A flip from the initial false, so the first press shows the lock as on.
                    on_[i] = !on_[i];
                    Show();
                }
            }
        }
    }
    // The press is only observed and still reaches its widget.
    return QObject::eventFilter(watched, event);
}

}  // namespace quorvel
