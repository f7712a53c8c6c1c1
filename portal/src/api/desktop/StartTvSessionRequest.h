#pragma once
// The daemon's push that starts a remote-support session.

#include <QJsonObject>
#include <QString>

struct StartTvSessionRequest {
    QString url;

    static StartTvSessionRequest fromJson(const QJsonObject& json);
    bool operator==(const StartTvSessionRequest&) const = default;
};
