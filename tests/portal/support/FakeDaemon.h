#pragma once
// The fake daemon of the portal link (tests/peers/fake-kiosk-daemon.py) as a child process,
// scripted over its stdin and read through its event lines. Every wait pumps the event loop
// (the portal's sockets live on it) and is bounded.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>

#include "support/PortalTestEnvironment.h"

#include <functional>

namespace portaltest {

// The daemon's state as it sends it: connected and enrolled, no restart due, these filesets.
QJsonObject controllerStateMessage(const QJsonArray& filesets);

class FakeDaemon {
public:
    // With a user name and when this process runs as root, it runs as that user (setpriv), as a
    // program of another account holding the daemon's port would.
    explicit FakeDaemon(const QString& runAs = QString());
    ~FakeDaemon();

    bool started() const { return m_port > 0; }
    quint16 port() const { return m_port; }
    QString errorOutput() const;

    // A MsgWrapper in its JSON form; chunk sizes cut the frame.
    QJsonObject send(const QJsonObject& message, const QList<int>& chunks = {});
    QJsonObject sendRaw(const QByteArray& bytes, const QList<int>& chunks = {});
    void answer(const QString& msgType, const QJsonObject& reply);
    // Sent on every later connection right after it is accepted.
    void greet(const QJsonObject& message);
    void drop();
    // The portal's account is not signed in on this computer, as the daemon sees it: every
    // connection is closed at the portal's first frame, refused (and one that sends nothing
    // after idleMs). signIn ends that.
    // With keepNew, a connection opened while signed out is kept and its frames refused
    // unanswered, as the daemon keeps one it took as one that may not act.
    void signOut(int idleMs = 10000, bool keepNew = false);
    void signIn();
    // The daemon stops (its connection closes, nothing listens) and starts again on its port.
    void stop();
    void start();
    // Forgets the events not yet taken: the next waits see only what comes after.
    void discardEvents();

    // The next event with this name not yet taken (within the time-out); empty on time-out.
    QJsonObject waitForEvent(const QString& name, int timeoutMs = 10000);
    QJsonObject waitForReceived(int timeoutMs = 10000) { return waitForEvent(QStringLiteral("received"), timeoutMs); }

private:
    QJsonObject command(const QJsonObject& cmd);
    void readEvents();

    QProcess m_process;
    QList<QJsonObject> m_events;
    QByteArray m_partial;
    quint16 m_port = 0;
};

} // namespace portaltest
