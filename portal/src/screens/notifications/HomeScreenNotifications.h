#pragma once
// The home screen's handling of user notifications: the update that turns the daemon's
// unacknowledged messages of the signed-in user into operating-system notifications (one at a
// time, with at most one more after it however many were asked for meanwhile), the answer to a
// click (the message's dialog, then the acknowledgement), and the restart notification that
// follows the reboot status. The screen supplies what it owns through Hooks.

#include "portal/src/api/ServerApi.h"
#include "portal/src/models/NotificationModel.h"
#include "portal/src/services/KioskPlatformService.h"
#include "portal/src/services/LocalNotificationsService.h"
#include "portal/src/utils/PrefixLogger.h"
#include "portal/src/utils/Translate.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <memory>

// The dialog's message as the shell's showNotificationDialog takes it: {title, body, author,
// url, urlLabel}.
QVariantMap notificationDialogMessage(const NotificationModel& model);

class HomeScreenNotifications : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Shows the dialog of one message (transparent barrier when others are open) and calls
        // closed once it is closed, at once when the screen that asked is gone.
        std::function<void(qint64 id, const NotificationModel& model, bool transparentBarrier, std::function<void()> closed)>
            showDialog;
        std::function<void()> showAndFocusWindow;
        std::function<void()> closeWindow;
        // The reboot dialog; opening an open one does nothing.
        std::function<void()> openRebootDialog;
        std::function<void()> closeRebootDialog;
        std::function<bool()> catalogueEmpty;
        std::function<bool()> homeScreenOpen;
    };

    HomeScreenNotifications(ServerApi& api, KioskPlatformService& platform, LocalNotificationsService& notifications,
                            const Translate& translate, Hooks hooks, QObject* parent = nullptr);

    // Takes the signed-in user's name once and installs the click handler.
    void initLocalNotifications();
    // Runs the update now, or once more after the running one.
    void startUpdateUserNotifications();
    void onNotificationResponse(const NotificationResponseModel& response);
    // The restart notification for a change of the reboot status.
    void updateRestartNotification(const RebootStatus& applied, const RebootStatus& next);

    const QMap<qint64, NotificationModel>& notifications() const { return m_notifications; }
    const QList<qint64>& notificationsShowing() const { return m_notificationsShowing; }
    int openDialogCount() const { return m_openDialogs; }
    bool updateRunning() const { return m_notificationUpdateRunning; }

private:
    void _updateUserNotifications();
    void fetch(const QString& user);
    void deliver(const GetUserNotificationsResponse& response);
    void finishUpdate();

    ServerApi& m_api;
    KioskPlatformService& m_platform;
    LocalNotificationsService& m_service;
    const Translate& m_translate;
    Hooks m_hooks;
    std::shared_ptr<PrefixLogger> m_logger;
    QString m_userName;   // of the click handler

    QMap<qint64, NotificationModel> m_notifications;
    QList<qint64> m_notificationsShowing;
    bool m_notificationUpdateRequested = false;
    bool m_notificationUpdateRunning = false;
    int m_openDialogs = 0;
};
