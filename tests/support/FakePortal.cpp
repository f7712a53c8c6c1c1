/*
 * Drives the portal peer as a child process and turns its line-based JSON output into a queue of
 * events. readEvents() moves complete lines from stdout into m_events, and the wait methods take
 * matching entries out, leaving the others in order for later calls. Commands go the other way,
 * one compact JSON object per line, each followed by a wait for a "done" event. The constructor
 * waits for the connection to succeed or fail, so connected() and localPort() are settled once it
 * returns.
 */
#include "support/FakePortal.h"

#include <QJsonDocument>
#include <QProcessEnvironment>

#include <functional>

#include <unistd.h>

namespace hxtest {

FakePortal::FakePortal(quint16 port, const QString& runAs)
{
    // Starts from the inherited environment so that the child keeps variables such as PATH; only
    // PYTHONPATH is added or replaced.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PYTHONPATH"), QStringLiteral(HX_GPB_PYTHONPATH));
    m_process.setProcessEnvironment(env);
    const QStringList script{QStringLiteral(HX_PEERS_DIR) + QStringLiteral("/fake-kiosk-portal.py"),
                             QString::number(port)};
    // Changing the user id needs root, so without it runAs is ignored and the peer runs as the
    // current user. With runAs "tester", setpriv gets --reuid=tester and then starts Python with
    // the script and port as its arguments.
    if (!runAs.isEmpty() && ::geteuid() == 0) {
        m_process.start(QStringLiteral("setpriv"),
                        QStringList{QStringLiteral("--reuid=") + runAs, QStringLiteral("--regid=nogroup"),
                                    QStringLiteral("--clear-groups"), QStringLiteral(HX_PYTHON3)}
                            + script);
    } else {
        m_process.start(QStringLiteral(HX_PYTHON3), script);
    }
    // A child that cannot start leaves m_connected false and m_localPort 0.
    if (!m_process.waitForStarted(10000))
        return;
    // This only looks at the events and removes none, so the "connected" event is still queued for
    // the call below. A child that exits early also ends the wait, instead of using up the 20
    // seconds.
    pumpUntil([this] {
        readEvents();
        for (const QJsonObject& event : std::as_const(m_events)) {
            const QString name = event.value(QStringLiteral("event")).toString();
            if (name == QLatin1String("connected") || name == QLatin1String("connect_failed"))
                return true;
        }
        return m_process.state() == QProcess::NotRunning;
    }, 20000);
    // The time-out of 0 takes only what has already arrived. After a failed connection the object
    // is empty, and the port then converts to 0.
    const QJsonObject connectedEvent = waitForEvent(QStringLiteral("connected"), 0);
    m_connected = !connectedEvent.isEmpty();
    m_localPort = quint16(connectedEvent.value(QStringLiteral("port")).toInt());
}

FakePortal::~FakePortal()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.write("{\"cmd\":\"quit\"}\n");
    // End of input follows the quit command, so a child that reads to the end of stdin has a
    // second reason to stop before it is killed.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString FakePortal::errorOutput()
{
    return QString::fromUtf8(m_process.readAllStandardError());
}

void FakePortal::readEvents()
{
    // A read may end in the middle of a line, so the rest stays in m_partial for the next call. A
    // read of one full line plus half of another appends one event and keeps the half.
    m_partial += m_process.readAllStandardOutput();
    qsizetype end;
    while ((end = m_partial.indexOf('\n')) >= 0) {
        const QByteArray line = m_partial.left(end);
        m_partial.remove(0, end + 1);
        const QJsonDocument document = QJsonDocument::fromJson(line);
        // Lines that are not a JSON object, such as stray prints, are dropped.
        if (document.isObject())
            m_events.append(document.object());
    }
}

QJsonObject FakePortal::waitForEvent(const QString& name, int timeoutMs)
{
    QJsonObject found;
    auto take = [&] {
        readEvents();
        for (qsizetype i = 0; i < m_events.size(); ++i) {
            if (m_events[i].value(QStringLiteral("event")).toString() == name) {
                found = m_events.takeAt(i);
                return true;
            }
        }
        return false;
    };
    // Looks at the queue first, so an event that is already there returns without running the
    // event loop, and a time-out of 0 never pumps.
    if (!take() && timeoutMs > 0)
        pumpUntil(take, timeoutMs);
    return found;
}

QJsonObject FakePortal::waitForReceived(int timeoutMs)
{
    return waitForEvent(QStringLiteral("received"), timeoutMs);
}

QJsonObject FakePortal::waitForMessage(const QString& msgType, int timeoutMs)
{
    QJsonObject found;
    auto take = [&] {
        readEvents();
        for (qsizetype i = 0; i < m_events.size(); ++i) {
            if (m_events[i].value(QStringLiteral("event")).toString() == QLatin1String("received")
                && m_events[i].value(QStringLiteral("msgType")).toString() == msgType) {
                // Received frames of other types stay queued, so a later waitForReceived() or
                // takeReceived() still finds them.
                found = m_events.takeAt(i);
                return true;
            }
        }
        return false;
    };
    if (!take())
        pumpUntil(take, timeoutMs);
    return found;
}

QList<QJsonObject> FakePortal::takeReceived()
{
    readEvents();
    QList<QJsonObject> received;
    // The index moves only when nothing is taken, because takeAt() shifts the next event into the
    // same position.
    for (qsizetype i = 0; i < m_events.size();) {
        if (m_events[i].value(QStringLiteral("event")).toString() == QLatin1String("received"))
            received.append(m_events.takeAt(i));
        else
            ++i;
    }
    return received;
}

QJsonObject FakePortal::command(const QJsonObject& cmd)
{
    m_process.write(QJsonDocument(cmd).toJson(QJsonDocument::Compact) + '\n');
    m_process.waitForBytesWritten(5000);
    // Uses the default time-out of 10 seconds; the result is empty if no "done" event arrives by
    // then.
    return waitForEvent(QStringLiteral("done"));
}

namespace {
QJsonArray sizes(const QList<int>& chunks)
{
    QJsonArray array;
    for (int size : chunks)
        array.append(size);
    return array;
}
} // namespace

QJsonObject FakePortal::send(const QJsonObject& message, const QList<int>& chunks)
{
    return command({{QStringLiteral("cmd"), QStringLiteral("send")},
                    {QStringLiteral("message"), message},
                    {QStringLiteral("chunks"), sizes(chunks)}});
}

QJsonObject FakePortal::sendText(const QByteArray& text, const QList<int>& chunks)
{
    return command({{QStringLiteral("cmd"), QStringLiteral("send_text")},
                    {QStringLiteral("text"), QString::fromUtf8(text)},
                    {QStringLiteral("chunks"), sizes(chunks)}});
}

// Bytes travel as hex because a JSON string cannot carry arbitrary binary data: the two bytes 0
// and 255 become "00ff".
QJsonObject FakePortal::sendRaw(const QByteArray& bytes, const QList<int>& chunks)
{
    return command({{QStringLiteral("cmd"), QStringLiteral("send_raw")},
                    {QStringLiteral("hex"), QString::fromLatin1(bytes.toHex())},
                    {QStringLiteral("chunks"), sizes(chunks)}});
}

void FakePortal::close()
{
    command({{QStringLiteral("cmd"), QStringLiteral("close")}});
}

} // namespace hxtest
