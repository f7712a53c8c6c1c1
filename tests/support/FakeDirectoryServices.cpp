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
    m_records[qMakePair(recordType, recordName)].append(record);
}

void FakeDirectoryServices::addUser(const QString& name, int uid, int gid, const QString& realName)
{
    HX::DirectoryRecord record{
        {QStringLiteral("dsAttrTypeStandard:RecordName"), {name}},
        {QStringLiteral("dsAttrTypeStandard:UniqueID"), {QString::number(uid)}},
        {QStringLiteral("dsAttrTypeStandard:PrimaryGroupID"), {QString::number(gid)}},
    };
    if (!realName.isEmpty())
        record.insert(QStringLiteral("dsAttrTypeStandard:RealName"), {realName});
    addRecord(QStringLiteral("dsRecTypeStandard:Users"), name, record);
}

void FakeDirectoryServices::addGroup(const QString& name, const QStringList& members)
{
    addRecord(QStringLiteral("dsRecTypeStandard:Groups"), name,
              {{QStringLiteral("dsAttrTypeStandard:RecordName"), {name}},
               {QStringLiteral("dsAttrTypeStandard:GroupMembership"), members}});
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
    ++m_queries;
    if (m_failing)
        return std::nullopt;
    QList<HX::DirectoryRecord> found;
    for (const HX::DirectoryRecord& record : m_records.value(qMakePair(recordType, recordName))) {
        HX::DirectoryRecord wanted;
        for (const QString& attribute : attributes)
            if (record.contains(attribute))
                wanted.insert(attribute, record.value(attribute));
        found.append(wanted);
    }
    return found;
}

} // namespace hxtest
