/*
 * Answers account queries from lists that a test fills, and can stand in as the process-wide
 * account database during its life. One mutex guards the lists, and queries return copies, so a
 * result stays valid when the lists change later. Lookups scan in the order of adding, so the
 * first of several duplicates wins.
 */
#include "support/FakeAccountDatabase.h"

namespace hxtest {

FakeAccountDatabase::FakeAccountDatabase(bool install)
    : m_installed(install)
{
    if (m_installed) {
        HX::AccountDatabase& current = HX::accountDatabase();
        // Null stands for the native database here; otherwise the pointer is kept so the
        // destructor can reinstall it. Nested fakes must therefore be destroyed in reverse order,
        // and the earlier one must outlive this one.
        m_previous = &current == &HX::nativeAccountDatabase() ? nullptr : &current;
        HX::installAccountDatabase(this);
    }
}

FakeAccountDatabase::~FakeAccountDatabase()
{
    if (m_installed)
        HX::installAccountDatabase(m_previous);
}

void FakeAccountDatabase::addUser(const HX::UserAccount& user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_users.push_back(user);
}

void FakeAccountDatabase::addUser(const QString& name, unsigned uid, unsigned gid, const QString& comment)
{
    // Takes no lock itself: the overload it calls locks the mutex, which is not recursive. The
    // home folder follows from the name, so ann gets /Users/ann.
    addUser(HX::UserAccount{name, uid, gid, comment, QStringLiteral("/Users/") + name, QStringLiteral("/bin/zsh")});
}

void FakeAccountDatabase::addGroup(const QString& name, unsigned gid, const QStringList& members)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_groups.push_back({name, gid, members});
}

void FakeAccountDatabase::addLogin(const QByteArray& user, const QByteArray& line, const QByteArray& session)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_logins.push_back({user, line, session});
}

void FakeAccountDatabase::clearLogins()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_logins.clear();
}

std::vector<HX::UserAccount> FakeAccountDatabase::users()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_users;
}

std::vector<HX::GroupAccount> FakeAccountDatabase::groups()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_groups;
}

// The first entry that matches, as the C library answers.
std::optional<HX::UserAccount> FakeAccountDatabase::userById(unsigned uid)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const HX::UserAccount& user : m_users)
        if (user.uid == uid)
            return user;
    return std::nullopt;
}

std::optional<HX::UserAccount> FakeAccountDatabase::userByName(const QString& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const HX::UserAccount& user : m_users)
        if (!name.isEmpty() && user.name == name)
            return user;
    // An empty name finds nobody, even if an account without a name was added.
    return std::nullopt;
}

std::optional<HX::GroupAccount> FakeAccountDatabase::groupById(unsigned gid)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const HX::GroupAccount& group : m_groups)
        if (group.gid == gid)
            return group;
    return std::nullopt;
}

std::optional<HX::GroupAccount> FakeAccountDatabase::groupByName(const QString& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const HX::GroupAccount& group : m_groups)
        if (!name.isEmpty() && group.name == name)
            return group;
    return std::nullopt;
}

std::vector<HX::LoginRecord> FakeAccountDatabase::logins()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_logins;
}

// Only sets the mark; the account itself still has to be added for the lookups to find it.
void FakeAccountDatabase::markDirectoryUser(const QString& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_directoryUsers.append(name);
}

bool FakeAccountDatabase::isInLocalFiles(const QString& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The mark is tested first because a marked user is normally in m_users as well. A name that
    // was never added also gives false.
    if (m_directoryUsers.contains(name))
        return false;
    for (const HX::UserAccount& user : m_users)
        if (user.name == name)
            return true;
    return false;
}

} // namespace hxtest
