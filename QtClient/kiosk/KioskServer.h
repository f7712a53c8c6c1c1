#pragma once
// The daemon end of the portal link as the rest of the daemon sees it. The catalog holds one
// and starts it; it owns the portal controller and the listener thread and wires them
// together, keeps one login record per user the portals reported (stored across restarts
// while the server allows user data collection), and is the object through which the rest of
// the daemon reaches the portals: user notifications, remote-support session requests and
// location requests.
//
// A login is said and counted once per user and session of the login database: a portal that
// reconnects, or names its user on many connections, is the same login. Changes of the records
// are told at once, then at most once per pause, so that a portal reconnecting in a loop
// costs the inventory one scan and store a pause, not one per connection.
//
// No QObject parent; main thread. Login and logout reports arrive queued from the listener
// thread, so the records are touched only here: no lock.

#include "QtClient/kiosk/KioskServerController.h"

#include "core/messaging/notifications/Message.h"
#include "model/HXIUserLogin.h"
#include "model/JsonObjectList.h"

#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class KioskGeoPositionInfoSource;
class KioskServerThread;

namespace HX {
class PrefManager;
}

class KioskServer : public QObject {
    Q_OBJECT
public:
    // The key of the login records in the daemon's system-wide settings store.
    static const QString kUserLoginsKey; // "KioskServerUserLogins"
    // loggedInUserDataChanged comes at once, then at most once per this pause.
    static constexpr int kLoginNoticePauseMs = 10000;
    // Tests only: another pause (0 puts the default back).
    static void setLoginNoticePauseForTests(int ms);

    // Reads the stored login records; the listener is not started here. The records are kept
    // while allowUserDataCollection (the server's permission) says so. The listener reads its
    // port and the remote-support switch from prefs, which outlives this object.
    KioskServer(HX::PrefManager& prefs, std::function<bool()> allowUserDataCollection);
    // With the process's configuration (instance()).
    explicit KioskServer(std::function<bool()> allowUserDataCollection);
    // Without a permission: the records are never stored and userLoginList is always empty.
    explicit KioskServer(std::unique_ptr<KioskServerController> controller);
    // Saves the records, then stops the listener thread.
    ~KioskServer() override;

    KioskServerController* controller() const { return m_controller.get(); }
    // Empty until startServer.
    KioskServerThread* listenerThread() const { return m_thread.get(); }

    // Starts the listener thread once; later calls do nothing.
    void startServer();

    void saveData();
    JsonObjectList<HXIUserLogin> userLoginList() const;
    JsonObjectList<HXIUserLogin> userLoginListSortedByLoginTime() const;
    // Removes the stored records; those in memory stay.
    void clearUserLogins();

    // The listener thread must have been started.
    void connectGeoPositionInfoSource(KioskGeoPositionInfoSource* source);
    // Asks every connected portal for the device's position.
    void requestGeoLocationUpdate();

    // Tests only: whether startServer starts a listener. Test programs start with it off (one
    // shared port on the machine); production always starts.
    static void setListenerEnabledForTests(bool enabled);
    // Tests only: the listener stopped, no records, the controller's queue, flags and state empty.
    void resetForTests();

Q_SIGNALS:
    void loggedInUserDataChanged();
    void geoLocationError(QGeoPositionInfoSource::Error error);
    void geoLocationUpdated(const QGeoPositionInfo& position);
    void tvSessionRequested(const QUrl& url);
    void userNotificationsRequested(void* client, int requestId, const QString& username);
    void userNotificationAcknowledged(int messageId, const QString& username);
    void sendUserNotifications(void* client, int requestId, const std::vector<notifications::Message>& messages);
    void sendNewUserNotifications();
    // A portal's install, uninstall or reinstall request that was let through (the owner
    // counts them).
    void appInstallRequested();
    void appUninstallRequested();
    void appReinstallRequested();

public Q_SLOTS:
    void slotUserLogin(const QString& name);
    void slotUserLogout(const QString& name);

private:
    bool userDataCollectionAllowed() const;
    // Tells loggedInUserDataChanged now, or at the end of the pause when one was told within it.
    void noteLoginsChanged();
    void setUpNoticePause();
    void loadUserLogins();
    void cleanUserNames();
    void stopListenerThread();

    HX::PrefManager& m_prefs;
    std::unique_ptr<KioskServerController> m_controller;
    JsonObjectList<HXIUserLogin> m_userLogins;
    std::unique_ptr<KioskServerThread> m_thread;
    std::function<bool()> m_allowUserDataCollection;
    // Per user name: the sessions of the login database its last counted login was in, and
    // whether its logout since was said.
    QHash<QString, QList<QByteArray>> m_countedSessions;
    QSet<QString> m_logoutSaid;
    QTimer m_noticePause;
    bool m_noticePending = false;
};
