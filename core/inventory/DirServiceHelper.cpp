/*
 * Looks up directory records and merges their attributes into one table. The service is tested for
 * availability once, at construction, and a helper made while it was unavailable keeps giving
 * empty results.
 */
#include "core/inventory/DirServiceHelper.h"

DirServiceHelper::DirServiceHelper()
{
    HX::DirectoryServices& services = HX::directoryServices();
    // The pointer is borrowed from the global service, so the destructor has nothing to release.
    if (services.isAvailable())
        m_node = &services;
}

DirServiceHelper::~DirServiceHelper() = default;

QHash<QString, QStringList> DirServiceHelper::attributeDataForNodeOfType(const QString& recordType,
                                                                         const QString& recordName,
                                                                         const QStringList& attributeNames)
{
    QHash<QString, QStringList> data;
    if (m_node == nullptr)
        return data;
    const std::optional<QList<HX::DirectoryRecord>> records
        = m_node->findRecords(recordType, recordName, attributeNames);
    if (!records)
        return data;
    for (const HX::DirectoryRecord& record : *records) {
        for (const QString& attribute : attributeNames) {
            const auto values = record.constFind(attribute);
            // An attribute without values gets no key at all. Two records holding "a" and then
            // "b", "c" give the list a, b, c; a name listed twice in attributeNames would get its
            // values twice.
            if (values != record.constEnd() && !values->isEmpty())
                data[attribute].append(*values);
        }
    }
    return data;
}
