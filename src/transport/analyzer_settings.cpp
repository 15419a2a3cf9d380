// SPDX-License-Identifier: GPL-3.0-or-later
#include "transport/analyzer_settings.h"

#include <QSettings>
#include <QString>

namespace quorvel {

namespace {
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
    if (ok && port > 0 && port <= 65535) address.port = static_cast<uint16_t>(port);
    if (address.host.empty()) address.host = AnalyzerAddress().host;
    return address;
}

void SaveAnalyzerAddress(const AnalyzerAddress& address) {
    QSettings settings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel"));
    settings.setValue(kHostKey, QString::fromStdString(address.host));
    settings.setValue(kPortKey, address.port);
}

std::optional<AnalyzerAddress> ParseAnalyzerAddress(const std::string& text, uint16_t defaultPort) {
    AnalyzerAddress address;
    address.port = defaultPort;
    const size_t colon = text.rfind(':');
    address.host = colon == std::string::npos ? text : text.substr(0, colon);
    if (address.host.empty() || address.host.find(':') != std::string::npos) return std::nullopt;
    if (colon != std::string::npos) {
        const std::string portText = text.substr(colon + 1);
        if (portText.empty() || portText.size() > 5 ||
            portText.find_first_not_of("0123456789") != std::string::npos) {
            return std::nullopt;
        }
        const int port = std::stoi(portText);
        if (port < 1 || port > 65535) return std::nullopt;
        address.port = static_cast<uint16_t>(port);
    }
    return address;
}

}  // namespace quorvel
