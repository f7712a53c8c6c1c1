#pragma once
// The bodies the portal sends to the daemon. Their keys are the schema's JSON names, except
// FilesetRequest, which writes the schema's own field names (the daemon reads both forms).

#include "portal/src/api/desktop/KioskFileset.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

struct FilesetRequest {
    QString loggedInUserName;
    std::optional<bool> hasLoggedOut;

    static FilesetRequest fromJson(const QJsonObject& json);
    // "filesets_to_modify" is always an empty list; a none logged-out value is written as false.
    QJsonObject toJson() const;
    bool operator==(const FilesetRequest&) const = default;
};

// The install, uninstall and reinstall requests share one form: the filesets as received.
struct FilesetListRequest {
    QList<KioskFileset> filesets;

    static FilesetListRequest fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const FilesetListRequest&) const = default;
};

struct InstallRequest : FilesetListRequest {};
struct UninstallRequest : FilesetListRequest {};
struct ReinstallRequest : FilesetListRequest {};

struct GetUserNotificationsRequest {
    qint64 requestId = 0;
    QString username;

    QJsonObject toJson() const;
    bool operator==(const GetUserNotificationsRequest&) const = default;
};

struct AckUserNotificationRequest {
    QString username;
    qint64 messageId = 0;

    QJsonObject toJson() const;
    bool operator==(const AckUserNotificationRequest&) const = default;
};

struct ClientStatusRequest {
    qint64 requestId = 0;

    QJsonObject toJson() const;
    bool operator==(const ClientStatusRequest&) const = default;
};

struct HttpGetRequest {
    qint64 requestId = 0;
    QString kind;

    static HttpGetRequest fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const HttpGetRequest&) const = default;
};

struct GeolocationResponse {
    GeolocationError error = GeolocationError::noError;
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<double> altitude;
    std::optional<qint64> timestamp;   // milliseconds since the epoch
    std::optional<double> horizontalAccuracy;
    std::optional<double> verticalAccuracy;

    static GeolocationResponse fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const GeolocationResponse&) const = default;
};
