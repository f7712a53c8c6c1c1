#pragma once
// The daemon's push saying the notifications changed; the type alone is the signal.

#include <QJsonObject>

struct NewUserNotifications {
    static NewUserNotifications fromJson(const QJsonObject&) { return {}; }
    bool operator==(const NewUserNotifications&) const = default;
};
