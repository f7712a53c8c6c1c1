#pragma once
// One relay (or the management server) as the prober sees it. Equality is identity: host
// (exact), port and whether the alternate port answered; status and latency are not compared.

#include <QList>
#include <QMetaType>
#include <QString>

namespace HX {

struct DravikServerStatus {
    enum Status : qint32 { Unknown = 0, Unreachable = 1, Reachable = 2 };

    QString host;
    quint16 port = 0;
    qint32 status = Unknown;
    qint32 latencyMs = -1;
    bool viaAlternatePort = false;

    DravikServerStatus() = default;
    DravikServerStatus(const QString& h, quint16 p) : host(h), port(p) {}

    bool operator==(const DravikServerStatus& other) const
    {
        return host == other.host && port == other.port && viaAlternatePort == other.viaAlternatePort;
    }
    bool operator!=(const DravikServerStatus& other) const { return !(*this == other); }

    // "unknown", "unreachable" or "reachable".
    static QString statusText(qint32 status);
    // "DravikServerStatus{host=%1 port=%2 status=%3}".
    QString toString() const;
};

} // namespace HX

Q_DECLARE_METATYPE(HX::DravikServerStatus)
