#pragma once
// The portal's end of the portal link (tests/peers/fake-kiosk-portal.py) as a child process:
// one connection to the daemon's listener, scripted over its stdin and read through its event
// lines. Every wait pumps the main thread's event loop (the portal server and its controller
// live there) and is bounded.

#include "support/PumpUntil.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>

#include <functional>

namespace hxtest {

class FakePortal {
public:
    // Connects to 127.0.0.1:port. With a user name and when this process runs as root, the
    // portal runs as that user (setpriv), so the daemon sees a connection from that account.
    explicit FakePortal(quint16 port, const QString& runAs = QString());
    ~FakePortal();
    FakePortal(const FakePortal&) = delete;
    FakePortal& operator=(const FakePortal&) = delete;

    bool connected() const { return m_connected; }
    // The portal's own port of the connection.
    quint16 localPort() const { return m_localPort; }
    QString errorOutput();

    // A MsgWrapper in its JSON form; chunk sizes cut the frame.
    QJsonObject send(const QJsonObject& message, const QList<int>& chunks = {});
    QJsonObject sendText(const QByteArray& text, const QList<int>& chunks = {});
    QJsonObject sendRaw(const QByteArray& bytes, const QList<int>& chunks = {});
    void close();

    // The next event with this name not yet taken (within the time-out); empty on time-out.
    QJsonObject waitForEvent(const QString& name, int timeoutMs = 10000);
    // The next frame received (empty on time-out); with a type, the next of that "msgType",
    // skipping others.
    QJsonObject waitForReceived(int timeoutMs = 10000);
    QJsonObject waitForMessage(const QString& msgType, int timeoutMs = 10000);
    // Every frame received so far and not yet taken.
    QList<QJsonObject> takeReceived();

private:
    QJsonObject command(const QJsonObject& cmd);
    void readEvents();

    QProcess m_process;
    QList<QJsonObject> m_events;
    QByteArray m_partial;
    bool m_connected = false;
    quint16 m_localPort = 0;
};

} // namespace hxtest
