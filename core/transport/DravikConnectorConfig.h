#pragma once
// The prober's configuration: the relays in the order they were configured, the probe period
// and the attempts per relay. `timeout` and `retryInterval` travel with it for the chooser.

#include <QList>
#include <QString>

#include <chrono>

namespace HX {

struct DravikConnectorConfig {
    struct Entry {
        QString host;
        quint16 port = 0;
        bool operator==(const Entry& other) const { return host == other.host && port == other.port; }
        bool operator!=(const Entry& other) const { return !(*this == other); }
    };

    QList<Entry> entries;
    std::chrono::milliseconds probeInterval{300000};
    std::chrono::milliseconds timeout{30000};
    std::chrono::milliseconds retryInterval{10000};
    quint32 attempts = 3;
    std::chrono::milliseconds attemptDelay{5000};
    bool useAlternatePort = false;

    // useAlternatePort is deliberately not compared.
    bool operator==(const DravikConnectorConfig& other) const
    {
        return entries == other.entries && probeInterval == other.probeInterval && timeout == other.timeout
            && retryInterval == other.retryInterval && attempts == other.attempts
            && attemptDelay == other.attemptDelay;
    }
    bool operator!=(const DravikConnectorConfig& other) const { return !(*this == other); }
};

} // namespace HX
