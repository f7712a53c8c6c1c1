#pragma once
// Acknowledges one notification for the user; no answer comes.

#include <QJsonObject>
#include <QString>

struct AckUserNotificationRequest {
    QString username;
    qint64 messageId = 0;

    QJsonObject toJson() const;
    bool operator==(const AckUserNotificationRequest&) const = default;
};
