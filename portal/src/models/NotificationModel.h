#pragma once
// One user notification as the administrator wrote it (the JSON text of a
// UserNotificationMessage), and the click on its operating-system notification.

#include <QDateTime>
#include <QString>

#include <stdexcept>

class NotificationFormatError : public std::runtime_error {
public:
    explicit NotificationFormatError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

struct NotificationModel {
    QString title;
    QString body;
    QString author;
    QString url;
    QString urlLabel;
    QDateTime expiresAt;   // local time

    // Texts are trimmed; a missing or null "expires_at" is now. Throws NotificationFormatError
    // for a text that is no JSON object, a text key holding another kind of value, or an
    // "expires_at" that is no ISO-8601 date-time.
    static NotificationModel fromJsonText(const QString& json);

    bool hasLink() const { return !url.isEmpty() && !urlLabel.isEmpty(); }
    QString toString() const;
    bool operator==(const NotificationModel&) const = default;
};

struct NotificationResponseModel {
    qint64 id = 0;   // 0 when the facility gives none
};
