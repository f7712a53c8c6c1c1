/*
 * Runs the actor as a child process and talks to it in lines of JSON. The constructor blocks until
 * the actor reports that it is ready or has failed. A command gets a number when it is posted, and
 * its answer is found by that number. Events that a wait does not match stay queued for later
 * waits, so answers may arrive in any order.
 */
#include "support/BusActor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>

namespace hxtest {

BusActor::BusActor(const Files& files)
{
    m_process.setProgram(QStringLiteral(HX_PEERS_DIR "/nats-server-actor/start"));
    m_process.setArguments({files.url, files.caPath, files.certificatePath, files.keyPath, files.deviceCertificatePath});
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("the actor did not start");
        return;
    }
    // The first start may run npm ci.
    const QJsonObject ready = waitFor([](const QJsonObject& e) {
        return e.value("event") == QLatin1String("ready") || e.value("event") == QLatin1String("failed");
    }, 120000);
    m_started = ready.value("event") == QLatin1String("ready");
    // An empty object means a time-out or an actor that exited, so its stderr is the only
    // explanation left.
    if (!m_started)
        m_error = ready.isEmpty() ? QStringLiteral("no ready event: ") + stderrText()
                                  : ready.value("error").toString();
}

BusActor::~BusActor()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.write("{\"cmd\":\"quit\"}\n");
        // Closing stdin also ends an actor that reads until end of input. If it is still running
        // after 3 seconds it is killed, so no child outlives the test.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

void BusActor::readEvents()
{
    m_buffer += m_process.readAllStandardOutput();
    m_stderr += m_process.readAllStandardError();
    // A read may stop in the middle of a line; the rest stays in m_buffer until its newline
    // arrives. Lines that are not JSON objects are dropped.
    for (qsizetype end = m_buffer.indexOf('\n'); end >= 0; end = m_buffer.indexOf('\n')) {
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (doc.isObject())
            m_events.push_back(doc.object());
    }
}

QJsonObject BusActor::waitFor(const std::function<bool(const QJsonObject&)>& match, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Events are read and searched before the deadline is checked, so an answer that has
        // already arrived is found even with a time-out of 0 or after the actor has exited.
        readEvents();
        for (auto it = m_events.begin(); it != m_events.end(); ++it)
            if (match(*it)) {
                // Copied first, because erase destroys the element.
                QJsonObject found = *it;
                m_events.erase(it);
                return found;
            }
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            return {};
        // The controller under test may need the event loop meanwhile (queued callbacks).
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        m_process.waitForReadyRead(20);
    }
}

QJsonObject BusActor::call(QJsonObject command, int timeoutMs) { return result(post(std::move(command)), timeoutMs); }

int BusActor::post(QJsonObject command)
{
    // Numbers start at 1, because toInt() gives 0 for an event without an id; such an event can
    // never pass for an answer.
    const int id = m_nextId++;
    command.insert("id", id);
    m_process.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    m_process.waitForBytesWritten(1000);
    return id;
}

QJsonObject BusActor::result(int id, int timeoutMs)
{
    return waitFor([id](const QJsonObject& e) { return e.value("id").toInt() == id; }, timeoutMs);
}

} // namespace hxtest
