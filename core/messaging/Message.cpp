#include "core/messaging/Message.h"

#include <QJsonDocument>

namespace msg {

Message::Message(QByteArray subject, QByteArray payload, std::shared_ptr<void> nativeHandle, ucgid_t senderId)
    : m_subject(std::move(subject))
    , m_payload(std::move(payload))
    , m_nativeHandle(std::move(nativeHandle))
    , m_senderId(senderId)
{
}

QJsonObject Message::jsonObject() const
{
    return QJsonDocument::fromJson(m_payload).object();
}

} // namespace msg
