// SPDX-License-Identifier: GPL-3.0-or-later
#include "transport/analyzer_settings.h"

#include <QSettings>
#include <QString>

namespace quorvel {

namespace {
// Loads and saves the analyzer's host and port through QSettings, with both functions using the
// same two keys. Loading starts from a default AnalyzerAddress and replaces only what the store
// holds in usable form.
constexpr const char* kHostKey = "analyzer/host";
constexpr const char* kPortKey = "analyzer/port";
}  // namespace

// The desktop program and the command line share one settings store ("Quorvel"/"Quorvel"),
// whatever their application names.

AnalyzerAddress LoadAnalyzerAddress() {
    QSettings settings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel"));
    AnalyzerAddress address;
    address.host =
        settings.value(kHostKey, QString::fromStdString(address.host)).toString().toStdString();
    bool ok = false;
    const int port = settings.value(kPortKey, address.port).toInt(&ok);
    // Text that is not a number, or a port outside 1 to 65535, keeps the default port.
    if (ok && port > 0 && port <= 65535) address.port = static_cast<uint16_t>(port);
    // A key stored with an empty host counts as unset.
    if (address.host.empty()) address.host = AnalyzerAddress().host;
    return address;
}

void SaveAnalyzerAddress(const AnalyzerAddress& address) {
    QSettings settings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel"));
    settings.setValue(kHostKey, QString::fromStdString(address.host));
    settings.setValue(kPortKey, address.port);
}

}  // namespace quorvel
