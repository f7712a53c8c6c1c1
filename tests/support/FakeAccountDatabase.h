#pragma once
// Account databases for tests: the users, groups and login records the test adds, and nothing
// of the machine's own. Installed while it lives (construct with install = false to use it
// directly), putting back what was installed before. Set it up before the code under test
// runs; queries may then come from any thread.

#include "core/platform/AccountDatabase.h"

#include <mutex>

namespace hxtest {

class FakeAccountDatabase : public HX::AccountDatabase {
public:
    explicit FakeAccountDatabase(bool install = true);
    ~FakeAccountDatabase() override;

    void addUser(const HX::UserAccount& user);
    void addUser(const QString& name, unsigned uid, unsigned gid, const QString& comment = QString());
    void addGroup(const QString& name, unsigned gid, const QStringList& members = {});
    void addLogin(const QByteArray& user, const QByteArray& line, const QByteArray& session = {});
    void clearLogins();
    // Users added are in the local files unless marked as a directory's.
    void markDirectoryUser(const QString& name);

    std::vector<HX::UserAccount> users() override;
    std::vector<HX::GroupAccount> groups() override;
    std::optional<HX::UserAccount> userById(unsigned uid) override;
    std::optional<HX::UserAccount> userByName(const QString& name) override;
    std::optional<HX::GroupAccount> groupById(unsigned gid) override;
    std::optional<HX::GroupAccount> groupByName(const QString& name) override;
    std::vector<HX::LoginRecord> logins() override;
    bool isInLocalFiles(const QString& name) override;

private:
    bool m_installed;
    HX::AccountDatabase* m_previous = nullptr;
    mutable std::mutex m_mutex;
    std::vector<HX::UserAccount> m_users;
    std::vector<HX::GroupAccount> m_groups;
    std::vector<HX::LoginRecord> m_logins;
    QStringList m_directoryUsers;
};

} // namespace hxtest
