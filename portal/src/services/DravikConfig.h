#pragma once
// One relay of the daemon's configuration: host ("no.dravik.set" when unset) and port (0 when invalid).

#include <QString>

struct DravikConfig {
    static inline const QString kUnsetHost = QStringLiteral("no.dravik.set");

    QString host = kUnsetHost;
    qint64 port = 0;

    bool isSet() const { return host != kUnsetHost; }
    bool operator==(const DravikConfig&) const = default;
};
