/*
 * Drives a child process by writing one compact JSON object per line to its stdin and collecting
 * the JSON objects it prints line by line on stdout. The constructor starts the child and takes
 * the port from its first event; the scripting methods go through command(), which writes a line
 * and waits for the reply event. Events of other names that arrive meanwhile stay queued in
 * m_events, so a test can wait for them later and in another order.
 */
#include "support/FakeDaemon.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QThread>

#include <unistd.h>

namespace portaltest {

QJsonObject controllerStateMessage(const QJsonArray& filesets)
{
    // Both deadlines are the largest signed 64-bit value, written as texts because a double could
    // not hold it exactly.
    const QJsonObject state{{"connected", true},
                            {"enrolled", true},
                            {"deviceId", "dev-1"},
                            {"softRebootDeadline", "9223372036854775807"},
                            {"forcedRebootDeadline", "9223372036854775807"},
                            {"fileset", filesets}};
    return QJsonObject{{"msgType", "controllerState"}, {"controllerState", state}};
}

FakeDaemon::FakeDaemon(const QString& runAs)
{
    // The child gets this environment instead of the inherited one, so it starts as a copy to keep
    // PATH and the rest.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PYTHONPATH"), QStringLiteral(HX_GPB_PYTHONPATH));
    m_process.setProcessEnvironment(env);
    const QStringList script{QStringLiteral(HX_PYTHON3), QStringLiteral(HX_PEERS_DIR) + QStringLiteral("/fake-kiosk-daemon.py")};
    // Changing the user needs root; for other callers runAs has no effect and the child runs under
    // the current account.
    if (!runAs.isEmpty() && ::geteuid() == 0)
        m_process.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=") + runAs,
                                                               QStringLiteral("--regid=nogroup"),
                                                               QStringLiteral("--clear-groups")}
                                                       + script);
    else
        m_process.start(script.first(), script.mid(1));
    // Returning here leaves m_port at 0, so started() is false. A time-out below ends the same
    // way: the empty object has no port and reads as 0.
    if (!m_process.waitForStarted(10000))
        return;
    const QJsonObject listening = waitForEvent(QStringLiteral("listening"), 20000);
    m_port = quint16(listening.value(QStringLiteral("port")).toInt());
}

FakeDaemon::~FakeDaemon()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.write("{\"cmd\":\"quit\"}\n");
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) {
        // The second wait collects the killed child before m_process is destroyed.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString FakeDaemon::errorOutput() const
{
    // Reading empties the buffer, so a second call returns only what was written since; the cast
    // is needed because reading changes the process object.
    return QString::fromUtf8(const_cast<QProcess&>(m_process).readAllStandardError());
}

void FakeDaemon::readEvents()
{
    m_partial += m_process.readAllStandardOutput();
    qsizetype end;
    // A read may end inside a line. After {"event":"a"}, a newline and {"ev, one event is queued
    // and {"ev stays in m_partial until its rest arrives.
    while ((end = m_partial.indexOf('\n')) >= 0) {
        const QByteArray line = m_partial.left(end);
        m_partial.remove(0, end + 1);
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (document.isObject())
            m_events.append(document.object());
    }
}

QJsonObject FakeDaemon::waitForEvent(const QString& name, int timeoutMs)
{
    QJsonObject found;
    auto take = [&] {
        readEvents();
        // The oldest match is taken, and events with other names keep their place for later waits.
        for (qsizetype i = 0; i < m_events.size(); ++i) {
            if (m_events[i].value(QStringLiteral("event")).toString() == name) {
                found = m_events.takeAt(i);
                return true;
            }
        }
        return false;
    };
    waitUntil(take, timeoutMs);
    return found;
}

QJsonObject FakeDaemon::command(const QJsonObject& cmd)
{
    m_process.write(QJsonDocument(cmd).toJson(QJsonDocument::Compact) + '\n');
    m_process.waitForBytesWritten(5000);
    return waitForEvent(QStringLiteral("done"));
}

QJsonObject FakeDaemon::send(const QJsonObject& message, const QList<int>& chunks)
{
    QJsonArray sizes;
    for (int size : chunks)
        sizes.append(size);
    return command({{QStringLiteral("cmd"), QStringLiteral("send")},
                    {QStringLiteral("message"), message},
                    {QStringLiteral("chunks"), sizes}});
}

QJsonObject FakeDaemon::sendRaw(const QByteArray& bytes, const QList<int>& chunks)
{
    QJsonArray sizes;
    for (int size : chunks)
        sizes.append(size);
    // Hex lets bytes that are not valid text pass through JSON: 0x0A 0xFF travels as 0aff.
    return command({{QStringLiteral("cmd"), QStringLiteral("send_raw")},
                    {QStringLiteral("hex"), QString::fromLatin1(bytes.toHex())},
                    {QStringLiteral("chunks"), sizes}});
}

void FakeDaemon::answer(const QString& msgType, const QJsonObject& reply)
{
    command({{QStringLiteral("cmd"), QStringLiteral("answer")},
             {QStringLiteral("msgType"), msgType},
             {QStringLiteral("reply"), reply}});
}

void FakeDaemon::greet(const QJsonObject& message)
{
    command({{QStringLiteral("cmd"), QStringLiteral("greet")}, {QStringLiteral("message"), message}});
}

void FakeDaemon::drop()
{
    command({{QStringLiteral("cmd"), QStringLiteral("drop")}});
}

void FakeDaemon::signOut(int idleMs, bool keepNew)
{
    command({{QStringLiteral("cmd"), QStringLiteral("sign_out")},
             {QStringLiteral("idle_ms"), idleMs},
             {QStringLiteral("keep_new"), keepNew}});
}

void FakeDaemon::signIn()
{
    command({{QStringLiteral("cmd"), QStringLiteral("sign_in")}});
}

void FakeDaemon::stop()
{
    command({{QStringLiteral("cmd"), QStringLiteral("stop")}});
}

void FakeDaemon::start()
{
    command({{QStringLiteral("cmd"), QStringLiteral("start")}});
}

void FakeDaemon::discardEvents()
{
    // Reading first also discards lines that have arrived but were not yet parsed.
    readEvents();
    m_events.clear();
}

} // namespace portaltest
