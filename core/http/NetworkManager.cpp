#include "core/http/NetworkManager.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/http/NetworkManagerThread.h"
#include "core/http/WaitForResult.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QOperatingSystemVersion>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {

std::atomic<NetworkManager*> g_qaInstance{nullptr};
std::atomic<bool> g_singletonMade{false};
constexpr int kExitWaitMs = 2000;

} // namespace

NetworkManager::NetworkManager()
{
    thread = new NetworkPrivate::NetworkManagerThread(this);
    if (QCoreApplication* app = QCoreApplication::instance()) {
        moveToThread(app->thread());
        // Queued: the other quit-time slots (the final inventory send) still need the thread.
        // Nothing is delivered once the loop has ended, so the post routine below stops it.
        connect(app, &QCoreApplication::aboutToQuit, this, &NetworkManager::clean, Qt::QueuedConnection);
        // Stopped with the application object, while Qt's own services still answer: a request
        // in flight can then finish its system proxy look-up.
        if (QThread::currentThread() == app->thread())
            qAddPostRoutine(&NetworkManager::appTerminated);
        else
            QTimer::singleShot(0, app, [] { qAddPostRoutine(&NetworkManager::appTerminated); });
    }
    thread->start(QThread::InheritPriority);
}

NetworkManager::~NetworkManager()
{
    // Reached at process exit only when the application object never stopped the thread. Qt's
    // globals may be gone by then (the system proxy look-up among them), so a request in flight
    // may never finish: wait a little, then leave the thread to the ending process.
    NetworkPrivate::NetworkManagerThread* stopping = nullptr;
    {
        QMutexLocker lock(&mutex);
        stopping = thread;
        thread = nullptr;
    }
    if (!stopping)
        return;
    stopping->exit(0);
    if (stopping->wait(QDeadlineTimer(kExitWaitMs)))
        delete stopping;
    else
        stopping->setParent(nullptr);
}

NetworkManager* NetworkManager::instance()
{
    if (NetworkManager* qa = g_qaInstance.load())
        return qa;
    g_singletonMade.store(true);
    return HX::HXSingleton<NetworkManager>::instance();
}

void NetworkManager::restartStoppedSingletonForTests()
{
    if (!g_singletonMade.load())
        return;
    NetworkManager* manager = HX::HXSingleton<NetworkManager>::instance();
    QMutexLocker lock(&manager->mutex);
    if (manager->thread)
        return;
    manager->thread = new NetworkPrivate::NetworkManagerThread(manager);
    manager->thread->start(QThread::InheritPriority);
}

void NetworkManager::setQAInstance(NetworkManager* manager)
{
    g_qaInstance = manager;
}

void NetworkManager::clean()
{
    NetworkPrivate::NetworkManagerThread* stopping = nullptr;
    {
        QMutexLocker lock(&mutex);
        stopping = thread;
        thread = nullptr;
    }
    delete stopping;
}

void NetworkManager::appTerminated()
{
    instance()->clean();
}

NetworkReply NetworkManager::operateImpl(const QNetworkRequest& request, const QByteArray& verb,
                                         NetworkPrivate::NetworkReplyWrapper* exchange, bool blocking)
{
    QNetworkRequest stamped = request;
    stamped.setRawHeader(AdminAcceptLanguageHeader, AdminAcceptLanguageValue.toUtf8());
    stamped.setRawHeader(HalvexUIHeader, HalvexUIValue);
    stamped.setRawHeader("referer", request.url().toString().toUtf8());
    stamped.setRawHeader(OsTypeHeader, QOperatingSystemVersion::current().name().toUtf8());
    stamped.setRawHeader(PlatformHeader, QSysInfo::currentCpuArchitecture().toUtf8());
    if (stamped.transferTimeout() == 0)
        stamped.setTransferTimeout(kDefaultTransferTimeoutMs);
    // The exchange follows redirects itself, so that it can keep credentials to their origin.
    stamped.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    {
        QMutexLocker lock(&mutex);
        if (!thread) {
            lock.unlock();
            delete exchange;
            return NetworkReply::notSent(stamped, QStringLiteral("Request not sent: the network thread has stopped"));
        }
        exchange->moveToThread(thread);
    }
    const auto start = [this, exchange, stamped, verb] { Q_EMIT sendCustomRequest(exchange, stamped, verb); };
    if (!blocking) {
        start();
        return NetworkReply();
    }
    try {
        return std::get<0>(HX::waitForResult<NetworkReply>(exchange, start,
                                                           &NetworkPrivate::NetworkReplyWrapper::finished));
    } catch (const std::runtime_error& error) {
        // A request cut by the daemon's own stop is no failure anyone must act on.
        if (isShutdownRequested())
            LOG_INFO("[%1] The request to %2 was cut short: the daemon is stopping", "NetworkManager",
                     request.url().toString());
        else
            LOG_FATAL("Failed to wait for result on URL %1: %2", request.url().toString(),
                      QString::fromUtf8(error.what()));
        return NetworkReply::notSent(stamped, QStringLiteral("Request cancelled: the client is shutting down"));
    }
}

NetworkReply NetworkManager::blocking(const QNetworkRequest& request, const QByteArray& verb, const QByteArray& body,
                                      std::shared_ptr<QIODevice> sink)
{
    auto* exchange = new NetworkPrivate::NetworkReplyWrapper(SharedHttpData(body, QByteArray()), std::move(sink));
    return instance()->operateImpl(request, verb, exchange, true);
}

NetworkReply NetworkManager::blockingGet(const QNetworkRequest& request, std::shared_ptr<QIODevice> sink)
{
    return blocking(request, "GET", QByteArray(), std::move(sink));
}

NetworkReply NetworkManager::blockingPost(const QNetworkRequest& request, const QByteArray& body)
{
    return blocking(request, "POST", body, {});
}

NetworkReply NetworkManager::blockingPut(const QNetworkRequest& request, const QByteArray& body)
{
    return blocking(request, "PUT", body, {});
}

NetworkReply NetworkManager::blockingDelete(const QNetworkRequest& request)
{
    return blocking(request, "DELETE", QByteArray(), {});
}

NetworkReply NetworkManager::blockingPatch(const QNetworkRequest& request, const QByteArray& body)
{
    return blocking(request, "PATCH", body, {});
}
