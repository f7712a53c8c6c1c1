/*
 * Holds a message's parts and parses the payload anew on each JSON access, so callers reading
 * several keys should keep one jsonObject() result.
 */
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

QJsonValue Message::value(const QString& key, const QJsonValue& defaultValue) const
{
    // Kept in a local because the iterator below points into it.
    const QJsonObject object = jsonObject();
    const auto it = object.constFind(key);
    return it == object.constEnd() ? defaultValue : it.value();
}

} // namespace msg
