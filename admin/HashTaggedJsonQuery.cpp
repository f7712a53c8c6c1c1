#include "admin/HashTaggedJsonQuery.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

quint64 hashOfCompactJson(const QMap<QString, QVariant>& map)
{
    const QByteArray text = QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact);
    return static_cast<quint64>(qHash(text, 0));
}

} // namespace

HashTaggedJsonQuery::HashTaggedJsonQuery()
{
    updateHash();
}

HashTaggedJsonQuery::HashTaggedJsonQuery(const QMap<QString, QVariant>& map)
    : QMap<QString, QVariant>(map)
{
    updateHashFromMap(map);
}

void HashTaggedJsonQuery::updateHashFromMap(const QMap<QString, QVariant>& map)
{
    const auto it = map.constFind(QStringLiteral("hash"));
    if (it != map.constEnd()) {
        bool ok = false;
        const qulonglong stored = it->toULongLong(&ok);
        if (ok) {
            m_hash = stored;
            return;
        }
    }
    updateHash();
}

void HashTaggedJsonQuery::updateHash()
{
    if (isEmpty()) {
        static const quint64 hashForEmpty = hashOfCompactJson({});
        m_hash = hashForEmpty;
        return;
    }
    m_hash = hashOfCompactJson(*this);
}

QDebug operator<<(QDebug debug, const HashTaggedJsonQuery& query)
{
    return debug << static_cast<const QMap<QString, QVariant>&>(query);
}
