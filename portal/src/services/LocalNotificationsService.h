#pragma once
// The operating system's local notifications: deliver, withdraw, list what is still delivered,
// and hear the user's clicks. A notification with the id of an earlier one replaces it.

#include "portal/src/models/NotificationModel.h"
#include "portal/src/utils/Outcome.h"

#include <QList>
#include <QString>

#include <functional>

class LocalNotificationsService {
public:
    // The restart notification's id; user messages have the daemon's message ids.
    static constexpr qint64 kRestartNotificationId = 2147483647;

    virtual ~LocalNotificationsService() = default;
    // Every later click calls onResponse.
    virtual void init(std::function<void(const NotificationResponseModel&)> onResponse) = 0;
    virtual void showNotification(qint64 id, const QString& title, const QString& body) = 0;
    virtual void cancelNotification(qint64 id) = 0;
    // The ids still delivered; an empty list when the facility cannot tell.
    virtual void getActiveNotifications(std::function<void(const QList<qint64>&)> done) = 0;
};
