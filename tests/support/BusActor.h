#pragma once
// The server-side bus actor (tests/peers/nats-server-actor, Node) as a child process: JSON
// commands written to its stdin, JSON events read from its stdout. Every wait is bounded.

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <deque>
#include <functional>

namespace hxtest {

class BusActor {
public:
    struct Files {
        QString url;
        QString caPath;
        QString certificatePath;
        QString keyPath;
        QString deviceCertificatePath;
    };

    explicit BusActor(const Files& files);
    ~BusActor();
    BusActor(const BusActor&) = delete;
    BusActor& operator=(const BusActor&) = delete;

    bool started() const { return m_started; }
    QString error() const { return m_error; }

    // Sends the command (an "id" is added) and waits for the event that carries that id.
    QJsonObject call(QJsonObject command, int timeoutMs = 15000);
    // Sends the command without waiting; its event comes through result(id).
    int post(QJsonObject command);
    QJsonObject result(int id, int timeoutMs = 15000);
    // The next event (in arrival order) for which `match` holds; empty on time-out.
    QJsonObject waitFor(const std::function<bool(const QJsonObject&)>& match, int timeoutMs = 15000);
    QString stderrText() const { return QString::fromUtf8(m_stderr); }

private:
    void readEvents();

    QProcess m_process;
    std::deque<QJsonObject> m_events;
    QByteArray m_buffer;
    QByteArray m_stderr;
    int m_nextId = 1;
    bool m_started = false;
    QString m_error;
};

} // namespace hxtest
