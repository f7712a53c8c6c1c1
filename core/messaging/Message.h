#pragma once
// One message of the messaging layer: the bus subject, the payload bytes (often JSON), the bus
// library's native message it came from or will be sent as, and the sender's object id.
// A value type; copies share their data.

#include "core/foundation/ucgid_t.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>

#include <memory>

namespace msg {

class Message {
public:
    Message() = default;
    Message(QByteArray subject, QByteArray payload, std::shared_ptr<void> nativeHandle = {},
            ucgid_t senderId = ucgid_t());

    const QByteArray& subject() const { return m_subject; }
    const QByteArray& payload() const { return m_payload; }
    // Empty for a message a user builds.
    const std::shared_ptr<void>& nativeHandle() const { return m_nativeHandle; }
    // 0 when no sender is named.
    ucgid_t senderId() const { return m_senderId; }

    // The payload's top-level JSON object; empty when the payload is no JSON object.
    QJsonObject jsonObject() const;
    // The value of `key` in jsonObject(); `defaultValue` only when the key is absent (a
    // present null stays null).
    QJsonValue value(const QString& key, const QJsonValue& defaultValue = QJsonValue()) const;

private:
    QByteArray m_subject;
    QByteArray m_payload;
    std::shared_ptr<void> m_nativeHandle;
    ucgid_t m_senderId;
};

} // namespace msg

Q_DECLARE_METATYPE(msg::Message)
