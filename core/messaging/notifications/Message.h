#pragma once
// One user notification as it is handed to the portal: its id on this device and the message
// object the server published. A value; lists of it travel in queued signals, so constructing
// one registers the meta types.

#include <QJsonObject>
#include <QMetaType>

#include <vector>

namespace notifications {

struct Message {
    Message();
    Message(int id, QJsonObject message);

    int id = 0;
    QJsonObject message;
};

// Registers "notifications::Message" and its vector; safe to call any number of times.
void registerMessageMetaTypes();

} // namespace notifications

Q_DECLARE_METATYPE(notifications::Message)
Q_DECLARE_METATYPE(std::vector<notifications::Message>)
