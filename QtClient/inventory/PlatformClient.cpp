#include "QtClient/inventory/PlatformClient.h"

const QString PlatformClient::CustomFieldsKey = QStringLiteral("CustomFields");

namespace {

// The fields of `newer` with those only `older` has added: two scanners report custom fields,
// and a result of one must not drop the fields of the other.
QVariantMap unitedFields(QVariantMap newer, const QVariantMap& older)
{
    for (auto it = older.cbegin(); it != older.cend(); ++it) {
        if (!newer.contains(it.key()))
            newer.insert(it.key(), it.value());
    }
    return newer;
}

} // namespace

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
            m_data.insert(CustomFieldsKey, unitedFields(m_data.value(CustomFieldsKey).toMap(), it.value().toMap()));
        }
    }
}

void PlatformClient::mergeWith(const PlatformClient& other)
{
    QVariantMap incoming = other.m_data;
    const auto mine = m_data.constFind(CustomFieldsKey);
    const auto theirs = incoming.find(CustomFieldsKey);
    if (mine != m_data.cend() && theirs != incoming.end())
        *theirs = unitedFields(theirs->toMap(), mine->toMap());
    for (auto it = incoming.cbegin(); it != incoming.cend(); ++it)
        m_data.insert(it.key(), it.value());
}
