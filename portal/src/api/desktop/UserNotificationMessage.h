#pragma once
// One notification: its id and the JSON text of its message.

#include <QJsonObject>
#include <QString>

struct UserNotificationMessage {
    qint64 messageId = 0;
    QString jsonMessage;   // read by the notification screens

    static UserNotificationMessage fromJson(const QJsonObject& json);
    bool operator==(const UserNotificationMessage&) const = default;
};
