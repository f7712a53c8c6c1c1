#pragma once
// Asks the daemon for one call of the server's web service, by kind.

#include <QJsonObject>
#include <QString>

struct HttpGetRequest {
    qint64 requestId = 0;
    QString kind;

    static HttpGetRequest fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const HttpGetRequest&) const = default;
};
