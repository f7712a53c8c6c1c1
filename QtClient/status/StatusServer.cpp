#include "QtClient/status/StatusServer.h"

#include "QtClient/settings/PrefManager.h"
#include "QtClient/status/StatusServerSocket.h"
#include "QtClient/status/UpdateControllerListener.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/HalvexVersion.h"
#include "core/foundation/MachineIdentity.h"
#include "core/foundation/PlatformTools.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/Utilities.h"
#include "core/platform/OSVersion.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMetaObject>
#include <QMutexLocker>
#include <QReadLocker>
#include <QSettings>
#include <QThread>
#include <QWriteLocker>

namespace HX {

const QString StatusServer::kLastSuccessfulConnectionKey = QStringLiteral("LastSuccessfulConnection");

StatusServer* StatusServer::instance()
{
    return HXSingleton<StatusServer>::instance();
}

StatusServer::StatusServer()
    : m_organization(QCoreApplication::organizationName())
    , m_application(QCoreApplication::applicationName())
{
    m_lastSuccessfulConnection = readStoredSuccessfulConnection();
}

StatusServer::~StatusServer()
{
    stopAndWait(kWorkerStopWaitMs);
    const std::unique_ptr<QSettings> store = Utilities::localSettings(QSettings::UserScope, m_organization, m_application);
    store->setValue(kLastSuccessfulConnectionKey, quint64(m_lastSuccessfulConnection.load()));
    Utilities::syncSettings(*store, QFile::ReadOwner | QFile::WriteOwner);
    // The worker's objects delete themselves in their thread as it ends.
}

qint64 StatusServer::readStoredSuccessfulConnection() const
{
    return qint64(Utilities::localSettings(QSettings::UserScope, m_organization, m_application)
                      ->value(kLastSuccessfulConnectionKey, quint64(0))
                      .toULongLong());
}

void StatusServer::setStatusText(const QString& text)
{
    QMutexLocker lock(&m_statusLock);
    m_currentStatusText = text;
}

QString StatusServer::getCurrentStatusText() const
{
    QMutexLocker lock(&m_statusLock);
    return m_currentStatusText;
}

void StatusServer::setMoreDescriptiveStatusText(const QString& text)
{
    QMutexLocker lock(&m_statusLock);
    m_moreDescriptiveStatusText = text;
}

QString StatusServer::getMoreDescriptiveStatusText() const
{
    QMutexLocker lock(&m_statusLock);
    return m_moreDescriptiveStatusText;
}

void StatusServer::setFileName(const QString& name)
{
    QMutexLocker lock(&m_statusLock);
    m_fileName = name;
}

QString StatusServer::getFileName() const
{
    QMutexLocker lock(&m_statusLock);
    return m_fileName;
}

QString StatusServer::getStatusText()
{
    QMutexLocker lock(&m_statusLock);
    if (m_rotation == 3) {
        m_rotation = 1;
        return m_moreDescriptiveStatusText;
    }
    ++m_rotation;
    if (!m_descriptiveTextShown) {
        m_descriptiveTextShown = true;
        return m_moreDescriptiveStatusText;
    }
    return m_currentStatusText;
}

void StatusServer::setProgressMaximum(int maximum)
{
    m_progressMaximum = maximum;
}

void StatusServer::stepCurrentProgressValue()
{
    ++m_progressValue;
}

void StatusServer::setCurrentProgressValue(int value)
{
    m_progressValue = value;
}

double StatusServer::getProgressPercentage() const
{
    const int maximum = m_progressMaximum.load();
    if (maximum == 0)
        return 0.0;
    return double(m_progressValue.load()) / double(maximum);
}

void StatusServer::setLastModelNumber(int modelNumber)
{
    m_lastModelNumber = modelNumber;
}

void StatusServer::setClientLock(bool locked)
{
    m_clientLock = locked;
}

void StatusServer::setLoggedOn(bool loggedOn)
{
    m_loggedOn = loggedOn;
}

void StatusServer::setConnectedToServer(bool connected)
{
    m_connectedToServer = connected;
}

void StatusServer::setUpdatesFound(bool found)
{
    m_updatesFound = found;
}

void StatusServer::refreshLastConnectionAttempt()
{
    m_lastConnectionAttempt = unitTestCurrentTime();
}

void StatusServer::refreshLastSuccessfulConnection()
{
    const qint64 now = unitTestCurrentTime();
    m_lastSuccessfulConnection = now;
    m_lastConnectionAttempt = now;
}

void StatusServer::setSources(StatusSources sources)
{
    QWriteLocker lock(&m_sourcesLock);
    m_sources = std::move(sources);
}

ucgid_t StatusServer::clientId() const
{
    QReadLocker lock(&m_sourcesLock);
    return m_sources.clientId ? m_sources.clientId() : ucgid_t(0);
}

QVariantMap StatusServer::toVariantMap()
{
    // Everything that takes a lock of its own first: no other lock while the status lock is held.
    const HalvexVersion version;
    const uint packedVersion = version.toBCD(3);
    const QString revision = version.revision();
    const QString clientVersion = version.toString(3);
    const uint packedOsVersion = OSVersion::systemVersion().packed();
    QString fingerprint;
    bool archived = false;
    {
        QReadLocker sourcesLock(&m_sourcesLock);
        if (m_sources.machineFingerprint)
            fingerprint = m_sources.machineFingerprint();
        archived = m_sources.archived && m_sources.archived();
    }
    const QString statusText = getStatusText();
    const quint8 platform = clientPlatformTypeFromSystemVersion();
    // The platform code stands for macOS on every system (the server's records know no other);
    // what the device information shows is the system that runs.
    const QString runningSystem = OSVersion::systemVersion().runningSystemText();
    const QString platformText = runningSystem.isEmpty()
        ? PlatformTools::platformDescriptionWithVersion(platform, packedOsVersion)
        : runningSystem;
    const QString osType = PlatformTools::clientOsType(platform);
    QString clientName;
    QString serverName;
    {
        PrefManager* prefs = HXSingleton<PrefManager>::instance();
        QMutexLocker configLock(&PrefManager::configLock());
        clientName = prefs->clientName;
        serverName = prefs->server;
    }

    QMutexLocker lock(&m_statusLock);
    return QVariantMap{
        {QStringLiteral("modelNumber"), m_lastModelNumber.load()},
        {QStringLiteral("revision"), revision},
        {QStringLiteral("versionNumber"), packedVersion},
        {QStringLiteral("progressMax"), m_progressMaximum.load()},
        {QStringLiteral("progressCurrent"), m_progressValue.load()},
        {QStringLiteral("macVersionNumber"), packedOsVersion},
        {QStringLiteral("clientLock"), m_clientLock.load()},
        {QStringLiteral("currentDravik"), m_currentDravik},
        {QStringLiteral("queueTotal"), m_queueTotal},
        {QStringLiteral("queueCurrent"), m_queueCurrent},
        {QStringLiteral("clientName"), clientName},
        {QStringLiteral("serverName"), serverName},
        {QStringLiteral("currentStatus"), statusText},
        {QStringLiteral("fileName"), m_fileName},
        {QStringLiteral("isArchived"), archived},
        {QStringLiteral("connectedToServer"), m_connectedToServer.load()},
        {QStringLiteral("updatesFound"), m_updatesFound.load()},
        {QStringLiteral("lastSuccessfulConnection"), qint32(quint32(quint64(m_lastSuccessfulConnection.load())))},
        {QStringLiteral("lastConnectionAttempt"), qint32(quint32(quint64(m_lastConnectionAttempt.load())))},
        {QStringLiteral("machineFingerprint"), fingerprint},
        {QStringLiteral("platform"), platformText},
        {QStringLiteral("osType"), osType},
        {QStringLiteral("clientVersion"), clientVersion},
    };
}

void StatusServer::initWithPort(quint16 port)
{
    stopAndWait(kWorkerStopWaitMs);
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("StatusServer"));
    // Runs in the ending thread, before its objects are deleted there.
    connect(thread, &QThread::finished, this, &StatusServer::workerThreadFinished, Qt::DirectConnection);
    auto* listener = new UpdateControllerListener;
    listener->moveToThread(thread);
    // Deleted in their own thread when it ends, also when it ended late and nothing holds them.
    connect(thread, &QThread::finished, listener, &QObject::deleteLater);
    if (port != 0) {
        // Listens here, on the main thread, then serves from the worker.
        auto* socket = new StatusServerSocket(port);
        socket->moveToThread(thread);
        connect(thread, &QThread::finished, socket, &QObject::deleteLater);
    }
    {
        QMutexLocker lock(&m_statusLock);
        m_port = port;
        m_listener = listener;
        m_workerThread = thread;
    }
    thread->start(QThread::InheritPriority);
}

bool StatusServer::stopAndWait(int msecs)
{
    QThread* thread;
    {
        QMutexLocker lock(&m_statusLock);
        thread = m_workerThread;
        m_workerThread = nullptr;
    }
    if (!thread)
        return true;
    thread->quit();
    if (!thread->wait(QDeadlineTimer(msecs))) {
        // Never released while it runs: it goes once it has ended (main thread's event loop).
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        if (thread->wait(0))
            delete thread;
        return false;
    }
    delete thread;
    return true;
}

void StatusServer::workerThreadFinished()
{
    QThread* ending = QThread::currentThread();
    QMutexLocker lock(&m_statusLock);
    if (m_listener && m_listener->thread() == ending)
        m_listener = nullptr;
}

void StatusServer::connectToUpdateController(const QString& hostName, quint16 port)
{
    // Under the lock: the listener goes only once the worker cleared it here.
    QMutexLocker lock(&m_statusLock);
    if (!m_listener)
        return;
    m_listener->request(hostName, port);
}

quint16 StatusServer::port() const
{
    QMutexLocker lock(&m_statusLock);
    return m_port;
}

QString StatusServer::updateController() const
{
    QMutexLocker lock(&m_statusLock);
    return m_listener ? m_listener->target() : QString();
}

void StatusServer::resetForTests()
{
    stopAndWait(kWorkerStopWaitMs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QMutexLocker lock(&m_statusLock);
    m_currentStatusText.clear();
    m_moreDescriptiveStatusText.clear();
    m_fileName.clear();
    m_port = 0;
    m_progressMaximum = 0;
    m_progressValue = 0;
    m_rotation = 0;
    m_descriptiveTextShown = false;
    m_connectedToServer = false;
    m_updatesFound = false;
    m_lastConnectionAttempt = 0;
    m_lastSuccessfulConnection = readStoredSuccessfulConnection();
    m_clientLock = true;
    m_loggedOn = false;
    m_lastModelNumber = 0;
}

} // namespace HX
