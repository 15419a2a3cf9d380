// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/connection_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpSocket>
#include <QVBoxLayout>

namespace quorvel {

// Takes the analyzer's address and port and can try them out before they are confirmed. The
// constructor fills the fields, TestConnection opens a short-lived socket to whatever they hold at
// that moment, and accept() refuses an empty host. Test outcomes and the missing-host message
// share one label, so each replaces the one before. Nothing is stored here: the caller takes
// Address() and Remember() from the dialog.
ConnectionDialog::ConnectionDialog(const AnalyzerAddress& address, bool remember, QWidget* parent)
    : QDialog(parent),
      host_(new QLineEdit(QString::fromStdString(address.host), this)),
      port_(new QSpinBox(this)),
      remember_(new QCheckBox(QStringLiteral("&Zapamiętaj w ustawieniach programu"), this)),
      result_(new QLabel(this)) {
    setWindowTitle(QStringLiteral("Połączenie z analizatorem"));
    // The range leaves out port 0 and ends at the largest 16-bit value, so the cast in Address()
    // loses nothing. An initial port of 0 would be raised to 1.
    port_->setRange(1, 65535);
    port_->setValue(address.port);
    remember_->setChecked(remember);
    // Socket error texts can be long; wrapping lets them grow downwards instead of widening the
    // dialog.
    result_->setWordWrap(true);
    result_->setMinimumWidth(320);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Adres analizatora :"), host_);
    form->addRow(QStringLiteral("&Port :"), port_);
    result_->setAccessibleName(QStringLiteral("Wynik testu połączenia"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Anulu&j"));
    // ActionRole makes the box emit neither accepted nor rejected for this button, so a test
    // leaves the dialog open.
    QPushButton* test =
        buttons->addButton(QStringLiteral("&Testuj połączenie"), QDialogButtonBox::ActionRole);
    connect(test, &QPushButton::clicked, this, [this] { TestConnection(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &ConnectionDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(remember_);
    layout->addWidget(result_);
    layout->addWidget(buttons);
}

AnalyzerAddress ConnectionDialog::Address() const {
    AnalyzerAddress address;
    // Blanks around a pasted name are dropped here, so the test and the caller use the same host.
    address.host = host_->text().trimmed().toStdString();
    address.port = static_cast<uint16_t>(port_->value());
    return address;
}

bool ConnectionDialog::Remember() const {
    return remember_->isChecked();
}
QString ConnectionDialog::TestResult() const {
    return result_->text();
}

bool ConnectionDialog::TestConnection() {
    const AnalyzerAddress address = Address();
    QTcpSocket socket;
    result_->setText(QStringLiteral("Łączenie..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    socket.connectToHost(QString::fromStdString(address.host), address.port);
    // Blocks until the connection stands, fails or kTestTimeoutMs (3 seconds) has passed. Success
    // means only that the port accepted a TCP connection; no data is exchanged, so it does not
    // show what answered.
    const bool ok = socket.waitForConnected(kTestTimeoutMs);
    // Override cursors form a stack, so each set needs one restore. Doing it before the branch
    // covers both outcomes.
    QApplication::restoreOverrideCursor();
    if (ok) {
        result_->setText(QStringLiteral("Połączenie z analizatorem działa."));
        socket.disconnectFromHost();
    } else {
        result_->setText(QStringLiteral("Analizator odłączony (") + socket.errorString() + ')');
    }
    return ok;
}

void ConnectionDialog::accept() {
    // A host made only of blanks counts as empty, in line with the trimming in Address(). The
    // dialog then stays open with the focus on the field.
    if (host_->text().trimmed().isEmpty()) {
        result_->setText(QStringLiteral("Podaj adres analizatora."));
        host_->setFocus();
        return;
    }
    QDialog::accept();
}

}  // namespace quorvel
