// The logged-on directory users as identities: which console logins count (UniqueID above
// 1000, an account name in the directory), once per login, under the configured client name.
#include "core/inventory/LoggedOnUsers.h"

#include "core/platform/DirectoryServices.h"

#include "support/FakeAccountDatabase.h"
#include "support/FakeDirectoryServices.h"
#include "support/LogFile.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using HX::LoggedOnUsers;

void addDirectoryUser(hxtest::FakeDirectoryServices& directory, const QString& name, int uid, const QString& account)
{
    HX::DirectoryRecord record;
    record.insert(HX::DirectoryNames::kRecordName, {name});
    record.insert(HX::DirectoryNames::kUniqueId, {QString::number(uid)});
    if (!account.isEmpty())
        record.insert(HX::DirectoryNames::kSamAccountName, {account});
    directory.addRecord(HX::DirectoryNames::kUsers, name, record);
}

TEST(LoggedOnLdapUsers, OnlyDirectoryAccountsWithAnAccountNameAreListedOnce)
{
    hxtest::FakeAccountDatabase accounts;
    hxtest::FakeDirectoryServices directory;
    hxtest::LogFile log;
    for (const char* user : {"localuser", "jdoe", "nosam", "jdoe", "border", "remote"})
        accounts.addLogin(user, "console");
    accounts.addLogin("sshonly", "ttys001");
    addDirectoryUser(directory, "localuser", 501, "LOCAL");
    addDirectoryUser(directory, "jdoe", 1001, "CORP\\jdoe");
    addDirectoryUser(directory, "nosam", 1500, {});
    addDirectoryUser(directory, "border", 1000, "CORP\\border");
    addDirectoryUser(directory, "sshonly", 2000, "CORP\\ssh");
    // "remote" has no directory record: UniqueID 0.

    const gpb_server::ClientIdentitySet set = LoggedOnUsers::getLoggedOnLDAPUsers(QStringLiteral("Mac-042"));
    ASSERT_EQ(set.client_size(), 1);
    EXPECT_EQ(set.client(0).shortname(), "CORP\\jdoe");
    EXPECT_EQ(set.client(0).clientname(), "Mac-042");
    EXPECT_FALSE(set.client(0).has_domainname());
    EXPECT_FALSE(set.has_ucgid());
    EXPECT_EQ(log.containing("Adding LDAP User: ").size(), 2); // jdoe and nosam
    EXPECT_EQ(log.containing("[getLoggedOnLDAPUsers] Adding username: CORP\\jdoe").size(), 1);
}

TEST(LoggedOnLdapUsers, ConfiguredClientNameComesFromTheInstalledSource)
{
    hxtest::FakeAccountDatabase accounts;
    hxtest::FakeDirectoryServices directory;
    accounts.addLogin("a", "console");
    accounts.addLogin("b", "console");
    addDirectoryUser(directory, "a", 1001, "A");
    addDirectoryUser(directory, "b", 1002, "B");
    LoggedOnUsers::clientNameSource() = [] { return QStringLiteral("configured-name"); };
    const gpb_server::ClientIdentitySet set = LoggedOnUsers::getLoggedOnLDAPUsers();
    std::set<std::string> names;
    for (const gpb_server::ClientIdentity& identity : set.client()) {
        EXPECT_EQ(identity.clientname(), "configured-name");
        names.insert(identity.shortname());
    }
    EXPECT_EQ(names, (std::set<std::string>{"A", "B"}));
}

} // namespace
