#pragma once
// The answer to HttpGetRequest: the call's error text (empty on success) and its JSON body.

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

struct HttpGetResponse {
    qint64 requestId = 0;
    QString error;      // empty: success
    QVariantMap body;   // "body" parsed ("{}" when absent); must be a JSON object

    static HttpGetResponse fromJson(const QJsonObject& json);
    bool operator==(const HttpGetResponse&) const = default;
};
