#pragma once
// Asks for the user's notifications.

#include <QJsonObject>
#include <QString>

struct GetUserNotificationsRequest {
    qint64 requestId = 0;
    QString username;

    QJsonObject toJson() const;
    bool operator==(const GetUserNotificationsRequest&) const = default;
};
