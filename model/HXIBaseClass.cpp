/*
 * Forwards record access to the one map m_data and adds the bulk operations on it: adopting,
 * merging, pruning and hashing. No other operation refreshes the stored hash, so updateHash has to
 * run again after a change to one of the hashed values.
 */
#include "model/HXIBaseClass.h"

#include <QCryptographicHash>

const QString HXIBaseClass::UniqueHashKey = QStringLiteral("unique_hash");

HXIBaseClass::~HXIBaseClass() = default;

void HXIBaseClass::insert(const QString& key, const QVariant& value)
{
    m_data.insert(key, value);
}

QVariant HXIBaseClass::value(const QString& key) const
{
    return m_data.value(key);
}

QVariant HXIBaseClass::value(const QString& key, const QVariant& defaultValue) const
{
    return m_data.value(key, defaultValue);
}

qsizetype HXIBaseClass::remove(const QString& key)
{
    return m_data.remove(key);
}

bool HXIBaseClass::isEmpty() const
{
    return m_data.isEmpty();
}

qsizetype HXIBaseClass::size() const
{
    return m_data.size();
}

bool HXIBaseClass::contains(const QString& key) const
{
    return m_data.contains(key);
}

void HXIBaseClass::initFromVariant(const QVariantMap& map)
{
    m_data = map;
}

void HXIBaseClass::merge(const QVariantMap& map)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        m_data.insert(it.key(), it.value());
}

void HXIBaseClass::prune(const QVariantMap& map)
{
    if (map.isEmpty() || m_data.isEmpty())
        return;
    for (auto it = m_data.begin(); it != m_data.end();) {
        const auto other = map.constFind(it.key());
        // erase returns the next entry, so the iterator is advanced by hand only when the entry
        // stays.
        if (other != map.cend() && other.value() == it.value())
            it = m_data.erase(it);
        else
            ++it;
    }
}

void HXIBaseClass::updateHash(const QStringList& keys)
{
    QCryptographicHash digest(QCryptographicHash::Md5);
    for (const QString& key : keys) {
        // The separator keeps value borders apart: "ab", "c" hashes as "|ab|c" and "a", "bc" as
        // "|a|bc". An absent key still adds its "|", so positions are kept.
        digest.addData(QByteArrayView("|", 1));
        // Absent, invalid and text-less values (maps, for example) give an empty text.
        const auto it = m_data.constFind(key);
        if (it != m_data.cend())
            digest.addData(it.value().toString().toUtf8());
    }
    m_data[UniqueHashKey] = QByteArray("2-") + digest.result().toHex();
}
