#include "core/messaging/MessagingControllerBase.h"

#include <QMetaType>

namespace msg {

MessagingControllerBase::MessagingControllerBase(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<Message>("Message");
    qRegisterMetaType<Message>("msg::Message");
}

void MessagingControllerBase::addEncryptedSubject(const QByteArray&)
{
}

} // namespace msg
