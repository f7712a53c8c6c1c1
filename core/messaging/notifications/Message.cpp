/*
 * Makes Message and vectors of it known to Qt's meta-type system by name, at the latest when
 * either constructor shown here first runs.
 */
#include "core/messaging/notifications/Message.h"

#include <utility>

namespace notifications {

void registerMessageMetaTypes()
{
    // A local static's initializer runs once, even with concurrent first calls.
    static const bool registered = [] {
        qRegisterMetaType<notifications::Message>("notifications::Message");
        qRegisterMetaType<std::vector<notifications::Message>>("std::vector<notifications::Message>");
        return true;
    }();
    Q_UNUSED(registered);
}

Message::Message()
{
    registerMessageMetaTypes();
}

Message::Message(int id, QJsonObject message)
    : id(id)
    , message(std::move(message))
{
    registerMessageMetaTypes();
}

} // namespace notifications
