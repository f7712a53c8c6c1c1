#pragma once
// The bodies the daemon sends to the portal: answers and pushes. Only read, never written.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

struct UserNotificationMessage {
    qint64 messageId = 0;
    QString jsonMessage;   // read by the notification screens

    static UserNotificationMessage fromJson(const QJsonObject& json);
    bool operator==(const UserNotificationMessage&) const = default;
};

struct GetUserNotificationsResponse {
    qint64 requestId = 0;
    QList<UserNotificationMessage> notifications;

    static GetUserNotificationsResponse fromJson(const QJsonObject& json);
    bool operator==(const GetUserNotificationsResponse&) const = default;
};

// The type alone is the signal.
struct NewUserNotifications {
    static NewUserNotifications fromJson(const QJsonObject&) { return {}; }
    bool operator==(const NewUserNotifications&) const = default;
};

struct ClientStatusResponse {
    qint64 requestId = 0;
    QVariantMap clientStatus;   // "clientStatusJson" parsed; must be a JSON object

    static ClientStatusResponse fromJson(const QJsonObject& json);
    bool operator==(const ClientStatusResponse&) const = default;
};

struct HttpGetResponse {
    qint64 requestId = 0;
    QString error;      // empty: success
    QVariantMap body;   // "body" parsed ("{}" when absent); must be a JSON object

    static HttpGetResponse fromJson(const QJsonObject& json);
    bool operator==(const HttpGetResponse&) const = default;
};

struct StartTvSessionRequest {
    QString url;

    static StartTvSessionRequest fromJson(const QJsonObject& json);
    bool operator==(const StartTvSessionRequest&) const = default;
};
