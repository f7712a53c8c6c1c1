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

RequestCheck MessagingControllerBase::awaitRequestRecorded(const Message&, QString* why)
{
    if (why)
        *why = QStringLiteral("this bus protects no payload");
    return RequestCheck::NotChecked;
}

} // namespace msg
