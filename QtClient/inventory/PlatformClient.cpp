#include "QtClient/inventory/PlatformClient.h"

const QString PlatformClient::CustomFieldsKey = QStringLiteral("CustomFields");

PlatformClient::PlatformClient(const HXIMacOSClient& record)
    : HXIMacOSClient(record)
{
}

void PlatformClient::setDefaults(const PlatformClient& other)
{
    for (auto it = other.m_data.cbegin(); it != other.m_data.cend(); ++it) {
        if (!m_data.contains(it.key())) {
            m_data.insert(it.key(), it.value());
        } else if (it.key() == CustomFieldsKey) {
            // Two scanners report custom fields: a newer result of one must not drop the fields
            // of the other that only the given-back data holds.
            QVariantMap fields = m_data.value(CustomFieldsKey).toMap();
            const QVariantMap given = it.value().toMap();
            for (auto field = given.cbegin(); field != given.cend(); ++field) {
                if (!fields.contains(field.key()))
                    fields.insert(field.key(), field.value());
            }
            m_data.insert(CustomFieldsKey, fields);
        }
    }
}

void PlatformClient::mergeWith(const PlatformClient& other)
{
    QVariantMap incoming = other.m_data;
    const auto mine = m_data.constFind(CustomFieldsKey);
    const auto theirs = incoming.find(CustomFieldsKey);
    if (mine != m_data.cend() && theirs != incoming.end()) {
        QVariantMap united = theirs->toMap();
        const QVariantMap kept = mine->toMap();
        for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
            if (!united.contains(it.key()))
                united.insert(it.key(), it.value());
        }
        *theirs = united;
    }
    for (auto it = incoming.cbegin(); it != incoming.cend(); ++it)
        m_data.insert(it.key(), it.value());
}
