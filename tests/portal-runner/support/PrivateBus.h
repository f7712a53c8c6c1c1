#pragma once
// A private D-Bus daemon (dbus-daemon with the session configuration) for a test: its address,
// and the daemon stopped when the object ends.

#include <QProcess>
#include <QString>

namespace runnertest {

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    bool started() const { return !m_address.isEmpty(); }
    const QString& address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

} // namespace runnertest
