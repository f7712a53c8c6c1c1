/*
 * Answers directory queries from a map keyed by record type and record name together, which the
 * add methods fill. A query takes the mutex, counts itself, and copies the requested attributes
 * out of each record stored under its key, so callers hold no reference into the map. Availability
 * and failure are separate switches: findRecords looks at the failure switch alone and still
 * answers when isAvailable gives false.
 */
#include "support/FakeDirectoryServices.h"

namespace hxtest {

FakeDirectoryServices::FakeDirectoryServices(bool install)
    : m_installed(install)
{
    if (m_installed)
        HX::installDirectoryServices(this);
}

FakeDirectoryServices::~FakeDirectoryServices()
{
    if (m_installed)
        HX::installDirectoryServices(nullptr);
}

void FakeDirectoryServices::addRecord(const QString& recordType, const QString& recordName,
                                      const HX::DirectoryRecord& record)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // operator[] creates an empty list for a new key, so the first record and later ones of the
    // same name take the same path, and append keeps the order in which they were added.
    m_records[qMakePair(recordType, recordName)].append(record);
}

void FakeDirectoryServices::addUser(const QString& name, int uid, int gid, const QString& realName)
{
    HX::DirectoryRecord record{
        {HX::DirectoryNames::kRecordName, {name}},
        {HX::DirectoryNames::kUniqueId, {QString::number(uid)}},
        {HX::DirectoryNames::kPrimaryGroupId, {QString::number(gid)}},
    };
    // Leaving the key out differs from storing an empty string: findRecords skips a missing
    // attribute, so the caller sees a user that has no such attribute.
    if (!realName.isEmpty())
        record.insert(HX::DirectoryNames::kRealName, {realName});
    // The mutex is not recursive, so it is left to addRecord to take it; locking here as well
    // would deadlock.
    addRecord(HX::DirectoryNames::kUsers, name, record);
}

void FakeDirectoryServices::addGroup(const QString& name, const QStringList& members)
{
    addRecord(HX::DirectoryNames::kGroups, name,
              {{HX::DirectoryNames::kRecordName, {name}},
               {HX::DirectoryNames::kMembership, members}});
}

void FakeDirectoryServices::setAvailable(bool available)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_available = available;
}

void FakeDirectoryServices::setFailing(bool failing)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failing = failing;
}

int FakeDirectoryServices::queryCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queries;
}

bool FakeDirectoryServices::isAvailable()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_available;
}

std::optional<QList<HX::DirectoryRecord>> FakeDirectoryServices::findRecords(const QString& recordType,
                                                                             const QString& recordName,
                                                                             const QStringList& attributes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counted before the failure check, so failed queries show up in queryCount too.
    ++m_queries;
    if (m_failing)
        return std::nullopt;
    QList<HX::DirectoryRecord> found;
    // An unknown key reads as an empty list. Not found is therefore an empty result, while no
    // value is kept for a failed query.
    for (const HX::DirectoryRecord& record : m_records.value(qMakePair(recordType, recordName))) {
        HX::DirectoryRecord wanted;
        for (const QString& attribute : attributes)
            if (record.contains(attribute))
                wanted.insert(attribute, record.value(attribute));
        // Appended even when none of the requested attributes exist: two matching records give two
        // results, possibly empty ones.
        found.append(wanted);
    }
    return found;
}

} // namespace hxtest
