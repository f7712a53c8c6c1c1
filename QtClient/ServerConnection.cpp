/*
 * Probes the server's endpoint with a plain TCP connect and paces the retries. reachServer loops
 * over the attempts and hands each failure to wait_for_retry, which rereads the configuration,
 * sleeps and says whether to go on. Events are handled while connecting and before the sleep, so
 * busy_ turns away a call made from inside a running one.
 */
#include "QtClient/ServerConnection.h"

#include "QtClient/PrefManager.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutexLocker>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace HX {
namespace {
// Sleeps without handling events, in slices, so a shutdown ends it at once.
void sleepUnlessShutdown(qint64 ms)
{
    // A shutdown is noticed within about 200 ms: a wait of 500 ms sleeps roughly 200, 200 and 100.
    QElapsedTimer timer;
    timer.start();
    while (!isShutdownRequested() && timer.elapsed() < ms)
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(200, ms - timer.elapsed())));
}
} // namespace

ServerConnection::ServerConnection(QObject* parent)
    : QObject(parent)
{
}

void ServerConnection::initServer(bool /*imagingMode*/, int /*lastModelVersion*/, msg::MessagingControllerBase* controller)
{
    m_messaging = controller;
}

QString ServerConnection::currentUpstream() const
{
    PrefManager* prefs = HXSingleton<PrefManager>::instance();
    QMutexLocker lock(&PrefManager::configLock());
    // The server's endpoint of the request protocol is the primary port + 2.
    return prefs->server.value + QLatin1Char(':') + QString::number(prefs->primaryPort + 2);
}

bool ServerConnection::wait_for_retry(unsigned attempt, const RetryMechanism& mechanism, const char* name,
                                      const QString& reason, bool retry)
{
    if (!retry) {
        LOG_INFO("[%1] Operation failed (reason = %2) - %3", name, reason, currentUpstream());
        return false;
    }
    // Reread before the next attempt, so a changed server or port is used at once: reachServer
    // copies both afresh each round.
    HXSingleton<PrefManager>::instance()->readConfig(true, true);
    // The delay grows linearly up to a cap. With reachServer's {20, 1000, 10000}, attempt 0 waits
    // 1 s, attempt 4 waits 5 s, and attempt 9 and later wait 10 s.
    const qint64 delay = std::min<qint64>(mechanism.maxDelayMs, static_cast<qint64>(attempt + 1) * mechanism.stepMs);
    // Attempts count from 0, so 20 retries make 21 attempts. Unit tests give up at the first
    // failure.
    if (attempt < mechanism.maxRetries && !isUnitTesting() && !isShutdownRequested()) {
        LOG_INFO("[%1] Operation failed (reason = %2) - sleep %3 and retry (%4/%5) - %6", name, reason,
                 QString::number(delay) + QStringLiteral("ms"), attempt + 1, mechanism.maxRetries, currentUpstream());
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1000);
        sleepUnlessShutdown(delay);
        LOG_INFO("[%1] slept %2 - retrying.", name, QString::number(delay) + QStringLiteral("ms"));
        Q_EMIT connectionLost();
        return true;
    }
    LOG_INFO("[%1] reached max retry count - try next dravik if possible", name);
    return false;
}

bool ServerConnection::reachServer()
{
    if (busy_)
        return false;
    busy_ = true;
    bool reached = false;
    for (unsigned attempt = 0; !isShutdownRequested(); ++attempt) {
        PrefManager* prefs = HXSingleton<PrefManager>::instance();
        QString host;
        quint16 port;
        {
            // Host and port are copied as a pair, and the lock is released before events are
            // pumped below.
            QMutexLocker lock(&PrefManager::configLock());
            host = prefs->server.value;
            port = static_cast<quint16>(prefs->primaryPort + 2);
        }
        Q_EMIT serverConnectionAttempted();
        QTcpSocket socket;
        socket.connectToHost(host, port);
        {
            // waitForConnected drops the attempt when it times out, so it cannot be sliced; a
            // local event loop would not run once the application has been told to quit. Pump
            // events until connected, refused, 3 s or shutdown.
            QElapsedTimer timer;
            timer.start();
            while (socket.state() != QAbstractSocket::ConnectedState && socket.state() != QAbstractSocket::UnconnectedState
                   && timer.elapsed() < 3000 && !isShutdownRequested()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                QThread::msleep(10);
            }
        }
        // A refusal, the time limit and a shutdown also end the wait, so the state is tested
        // again. The socket closes at the end of each round.
        if (socket.state() == QAbstractSocket::ConnectedState) {
            reached = true;
            Q_EMIT serverContacted();
            break;
        }
        if (!wait_for_retry(attempt, {20, 1000, 10000}, "sendRequest", QStringLiteral("could not connect"), true))
            break;
    }
    // Both breaks and the loop's own end arrive here, so the flag is cleared on each way out.
    busy_ = false;
    return reached;
}

void ServerConnection::sendFailedStatusUpdates() {}

void ServerConnection::runBlockerScriptWithoutCache() {}

} // namespace HX
