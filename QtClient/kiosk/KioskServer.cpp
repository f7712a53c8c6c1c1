#include "QtClient/kiosk/KioskServer.h"

#include "QtClient/kiosk/KioskGeoPositionInfoSource.h"
#include "QtClient/kiosk/KioskServerThread.h"
#include "QtClient/settings/PrefManager.h"

#include "core/foundation/Constants.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/JsonHelpers.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/ThreadStop.h"
#include "core/foundation/Utilities.h"
#include "core/inventory/User.h"
#include "core/platform/AccountDatabase.h"

#include <QDateTime>
#include <QFile>
#include <QMetaObject>
#include <QMetaType>
#include <QSettings>

#include <algorithm>
#include <atomic>
#include <chrono>

const QString KioskServer::kUserLoginsKey = QStringLiteral("KioskServerUserLogins");

namespace {

std::atomic<bool> s_listenerEnabled{true};
std::atomic<int> s_loginNoticePauseMs{0};

int loginNoticePauseMs()
{
    const int ms = s_loginNoticePauseMs.load();
    return ms > 0 ? ms : KioskServer::kLoginNoticePauseMs;
}

// The login database's sessions of the user, in order; none when it tells none.
QList<QByteArray> sessionsOf(const QString& name)
{
    QList<QByteArray> sessions;
    const QByteArray user = name.toLocal8Bit();
    for (const HX::LoginRecord& login : HX::accountDatabase().logins())
        if (login.user == user && !login.session.isEmpty())
            sessions.append(login.session);
    std::sort(sessions.begin(), sessions.end());
    return sessions;
}

std::unique_ptr<QSettings> settings()
{
    return HX::Utilities::localSettings(QSettings::SystemScope, QStringLiteral(DEFAULT_ORGANIZATION_NAME), QString());
}

// User names and login times are for the daemon's eyes only.
void syncPrivately(QSettings& store)
{
    HX::Utilities::syncSettings(store, QFile::ReadOwner | QFile::WriteOwner);
}

// Removes the key; the store is not touched when it does not hold it.
void removeStored(QSettings& store, const QString& key)
{
    if (!store.contains(key))
        return;
    store.remove(key);
    syncPrivately(store);
}

QDateTime nowUtc()
{
    return QDateTime::fromMSecsSinceEpoch(currentTimeMs(), Qt::UTC);
}

} // namespace

void KioskServer::setListenerEnabledForTests(bool enabled)
{
    s_listenerEnabled = enabled;
}

void KioskServer::setLoginNoticePauseForTests(int ms)
{
    s_loginNoticePauseMs = ms;
}

KioskServer::KioskServer(HX::PrefManager& prefs, std::function<bool()> allowUserDataCollection)
    : m_prefs(prefs)
    , m_controller(std::make_unique<KioskServerController>())
    , m_allowUserDataCollection(std::move(allowUserDataCollection))
{
    loadUserLogins();
    qRegisterMetaType<QGeoPositionInfoSource::Error>("QGeoPositionInfoSource::Error");
    qRegisterMetaType<QGeoPositionInfo>("QGeoPositionInfo");
    qRegisterMetaType<gpb_kiosk::Request>("gpb_kiosk::Request");
    qRegisterMetaType<gpb_kiosk::ControllerState>("gpb_kiosk::ControllerState");
    notifications::registerMessageMetaTypes();
    cleanUserNames();
    setUpNoticePause();
}

KioskServer::KioskServer(std::function<bool()> allowUserDataCollection)
    : KioskServer(*HX::HXSingleton<HX::PrefManager>::instance(), std::move(allowUserDataCollection))
{ }

KioskServer::KioskServer(std::unique_ptr<KioskServerController> controller)
    : m_prefs(*HX::HXSingleton<HX::PrefManager>::instance())
    , m_controller(std::move(controller))
{
    cleanUserNames();
    setUpNoticePause();
}

KioskServer::~KioskServer()
{
    saveData();
    stopListenerThread();
}

void KioskServer::loadUserLogins()
{
    const QVariant parsed = jsonParse(settings()->value(kUserLoginsKey).toByteArray());
    if (parsed.typeId() == QMetaType::QVariantList)
        m_userLogins = JsonObjectList<HXIUserLogin>::fromVariant(parsed.toList());
}

void KioskServer::cleanUserNames()
{
    for (HXIUserLogin& login : m_userLogins)
        login.setUsername(deleteControlCodes(login.getUsername()));
}

bool KioskServer::userDataCollectionAllowed() const
{
    return m_allowUserDataCollection && m_allowUserDataCollection();
}

void KioskServer::stopListenerThread()
{
    // A listener that does not stop within its bound is left running, never cut off.
    HX::ThreadStop::finish(m_thread.release(), std::chrono::milliseconds(KioskServerThread::kShutdownWaitMs),
                           "KioskServer");
}

void KioskServer::resetForTests()
{
    stopListenerThread();
    m_userLogins.clear();
    m_countedSessions.clear();
    m_logoutSaid.clear();
    m_noticePause.stop();
    m_noticePending = false;
    m_controller->clearOutstandingRequests();
    m_controller->clearHasLoggedOut();
    m_controller->takeStartInstallationRequest();
    m_controller->setCurrentControllerState(gpb_kiosk::ControllerState());
}

void KioskServer::startServer()
{
    if (m_thread || !s_listenerEnabled)
        return;
    m_thread = std::make_unique<KioskServerThread>(m_prefs);
    m_thread->start(QThread::InheritPriority);
    LOG_DEBUG("KioskServerThread started");

    KioskServerThread* thread = m_thread.get();
    KioskServerController* controller = m_controller.get();
    connect(thread, &KioskServerThread::requestReceived, controller,
            qOverload<const gpb_kiosk::Request&, QDeadlineTimer>(&KioskServerController::submitRequest));
    connect(thread, &KioskServerThread::userLogin, this, &KioskServer::slotUserLogin);
    connect(thread, &KioskServerThread::userLogout, this, &KioskServer::slotUserLogout);
    connect(controller, &KioskServerController::stateChanged, thread, &KioskServerThread::slotUpdateState);
    connect(thread, &KioskServerThread::geoLocationError, this, &KioskServer::geoLocationError);
    connect(thread, &KioskServerThread::geoLocationUpdated, this, &KioskServer::geoLocationUpdated);
    connect(this, &KioskServer::tvSessionRequested, thread, &KioskServerThread::startTVSession);
    connect(thread, &KioskServerThread::userNotificationsRequested, this, &KioskServer::userNotificationsRequested);
    connect(this, &KioskServer::sendUserNotifications, thread, &KioskServerThread::sendUserNotifications);
    connect(thread, &KioskServerThread::userNotificationAcknowledged, this,
            &KioskServer::userNotificationAcknowledged);
    connect(this, &KioskServer::sendNewUserNotifications, thread, &KioskServerThread::sendNewUserNotifications);
    connect(thread, &KioskServerThread::appInstallRequested, this, &KioskServer::appInstallRequested);
    connect(thread, &KioskServerThread::appUninstallRequested, this, &KioskServer::appUninstallRequested);
    connect(thread, &KioskServerThread::appReinstallRequested, this, &KioskServer::appReinstallRequested);
}

void KioskServer::slotUserLogin(const QString& name)
{
    const QString cleaned = deleteControlCodes(name);
    auto record = std::find_if(m_userLogins.begin(), m_userLogins.end(),
                               [&cleaned](const HXIUserLogin& login) { return login.getUsername() == cleaned; });
    // Every session the user is in now was in when its login was counted: the same login,
    // told again by a portal that came back or by another of its connections.
    const QList<QByteArray> sessions = sessionsOf(cleaned);
    const auto counted = m_countedSessions.constFind(cleaned);
    const bool sameLogin = record != m_userLogins.end() && !sessions.isEmpty() && counted != m_countedSessions.constEnd()
        && std::all_of(sessions.begin(), sessions.end(),
                       [&counted](const QByteArray& session) { return counted->contains(session); });
    m_countedSessions.insert(cleaned, sessions);
    if (sameLogin) {
        if (!record->getCurrently_logged_in()) {
            record->setCurrently_logged_in(true);
            noteLoginsChanged();
        }
        return;
    }
    LOG_INFO("[%1] %2", "void KioskServer::slotUserLogin(const QString &)", name);
    if (record == m_userLogins.end()) {
        HXIUserLogin login;
        login.setUsername(cleaned);
        m_userLogins.push_back(login);
        record = m_userLogins.end() - 1;
    }
    record->setCurrently_logged_in(true);
    record->setLogin_count(record->getLogin_count() + 1);
    record->setLogin_date(nowUtc());
    m_logoutSaid.remove(cleaned);
    noteLoginsChanged();
}

void KioskServer::slotUserLogout(const QString& name)
{
    const QString cleaned = deleteControlCodes(name);
    // A login of known sessions ends once as far as the log is concerned, however often its
    // portal closes.
    if (!m_logoutSaid.contains(cleaned)) {
        LOG_INFO("[%1] %2", "void KioskServer::slotUserLogout(const QString &)", name);
        if (!m_countedSessions.value(cleaned).isEmpty())
            m_logoutSaid.insert(cleaned);
    }
    auto record = std::find_if(m_userLogins.begin(), m_userLogins.end(),
                               [&cleaned](const HXIUserLogin& login) { return login.getUsername() == cleaned; });
    if (record == m_userLogins.end())
        return;
    record->setCurrently_logged_in(false);
    record->setLogout_date(nowUtc());
    noteLoginsChanged();
}

void KioskServer::setUpNoticePause()
{
    m_noticePause.setSingleShot(true);
    connect(&m_noticePause, &QTimer::timeout, this, [this] {
        if (!m_noticePending)
            return;
        m_noticePending = false;
        m_noticePause.start(loginNoticePauseMs());
        Q_EMIT loggedInUserDataChanged();
    });
}

void KioskServer::noteLoginsChanged()
{
    if (m_noticePause.isActive()) {
        m_noticePending = true;
        return;
    }
    m_noticePause.start(loginNoticePauseMs());
    Q_EMIT loggedInUserDataChanged();
}

void KioskServer::saveData()
{
    std::unique_ptr<QSettings> store = settings();
    if (m_userLogins.empty() || !userDataCollectionAllowed()) {
        removeStored(*store, kUserLoginsKey);
        return;
    }
    store->setValue(kUserLoginsKey, jsonSerialize(m_userLogins.toVariant()));
    syncPrivately(*store);
}

JsonObjectList<HXIUserLogin> KioskServer::userLoginList() const
{
    if (!userDataCollectionAllowed())
        return {};
    return m_userLogins;
}

JsonObjectList<HXIUserLogin> KioskServer::userLoginListSortedByLoginTime() const
{
    JsonObjectList<HXIUserLogin> logins = userLoginList();
    std::sort(logins.begin(), logins.end(), [](const HXIUserLogin& a, const HXIUserLogin& b) {
        const bool aIn = a.getCurrently_logged_in();
        const bool bIn = b.getCurrently_logged_in();
        if (aIn != bIn)
            return aIn;
        if (aIn)
            return a.getLogin_date() < b.getLogin_date();
        return a.getLogout_date() > b.getLogout_date();
    });
    return logins;
}

void KioskServer::clearUserLogins()
{
    removeStored(*settings(), kUserLoginsKey);
}

void KioskServer::connectGeoPositionInfoSource(KioskGeoPositionInfoSource* source)
{
    if (!m_thread || !source)
        return;
    KioskServerThread* thread = m_thread.get();
    connect(thread, &KioskServerThread::geoLocationError, source, &KioskGeoPositionInfoSource::geoLocationError,
            Qt::QueuedConnection);
    connect(thread, &KioskServerThread::geoLocationUpdated, source, &KioskGeoPositionInfoSource::updateGeoLocation,
            Qt::QueuedConnection);
    connect(thread, &KioskServerThread::userLogin, source, &KioskGeoPositionInfoSource::userLogin);
    connect(thread, &KioskServerThread::userLogout, source, &KioskGeoPositionInfoSource::userLogout);
}

void KioskServer::requestGeoLocationUpdate()
{
    if (m_thread)
        QMetaObject::invokeMethod(m_thread.get(), &KioskServerThread::geoLocationReq, Qt::QueuedConnection);
}
