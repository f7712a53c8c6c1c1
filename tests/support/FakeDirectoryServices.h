#pragma once
// A directory for tests: records set up by the test, answered by exact record name.
// Installed while it lives (construct with install = false to use it directly). Set it up
// before the code under test runs; queries may then come from any thread.

#include "core/platform/DirectoryServices.h"

#include <QMap>
#include <QPair>

#include <atomic>
#include <mutex>

namespace hxtest {

class FakeDirectoryServices : public HX::DirectoryServices {
public:
    explicit FakeDirectoryServices(bool install = true);
    ~FakeDirectoryServices() override;

    // Adds a record (all its attributes); several records of one name are answered in order.
    void addRecord(const QString& recordType, const QString& recordName, const HX::DirectoryRecord& record);
    // A user record with the standard attributes; an empty realName leaves that attribute out.
    void addUser(const QString& name, int uid, int gid, const QString& realName = QString());
    void addGroup(const QString& name, const QStringList& members);
    void setAvailable(bool available);
    // Every query fails.
    void setFailing(bool failing);
    int queryCount() const;

    bool isAvailable() override;
    std::optional<QList<HX::DirectoryRecord>> findRecords(const QString& recordType, const QString& recordName,
                                                          const QStringList& attributes) override;

private:
    bool m_installed;
    mutable std::mutex m_mutex;
    QMap<QPair<QString, QString>, QList<HX::DirectoryRecord>> m_records;
    bool m_available = true;
    bool m_failing = false;
    int m_queries = 0;
};

} // namespace hxtest
