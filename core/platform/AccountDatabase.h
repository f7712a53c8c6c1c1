#pragma once
// The system's account databases: users, groups and the login records (utmpx). On Linux the C
// library's databases (/etc/passwd, /etc/group and whatever NSS adds) and the utmpx file below
// the system root. Production code uses the native implementation; tests install a fake, so no
// test depends on the accounts of the machine it runs on.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace HX {

struct UserAccount {
    QString name;
    unsigned uid = 0;
    unsigned gid = 0;
    QString comment; // the whole comment field ("Jane Doe,Room 1,,")
    QString home;
    QString shell;
};

struct GroupAccount {
    QString name;
    unsigned gid = 0;
    QStringList members;
};

// One user-process login record; the fields are bytes as stored.
struct LoginRecord {
    QByteArray user;
    QByteArray line;
    // Tells this login from another of the same user, an earlier or later one on the same line
    // included; empty when the database cannot tell.
    QByteArray session{};
};

// Implementations are safe to call from any thread.
class AccountDatabase {
public:
    virtual ~AccountDatabase() = default;

    // Every entry, in database order.
    virtual std::vector<UserAccount> users() = 0;
    virtual std::vector<GroupAccount> groups() = 0;
    // No value when there is no such entry or the look-up failed.
    virtual std::optional<UserAccount> userById(unsigned uid) = 0;
    virtual std::optional<UserAccount> userByName(const QString& name) = 0;
    virtual std::optional<GroupAccount> groupById(unsigned gid) = 0;
    virtual std::optional<GroupAccount> groupByName(const QString& name) = 0;
    // The user-process records of the login database, in file order. On Linux the graphical
    // session active on seat0 adds a record on the line "console" (Linux writes none).
    virtual std::vector<LoginRecord> logins() = 0;
    // Whether the account is one of the machine's own files (on Linux /etc/passwd) rather than
    // one a directory service supplies.
    virtual bool isInLocalFiles(const QString& name) = 0;
};

// The installed databases: a test's fake, or else the native implementation.
AccountDatabase& accountDatabase();
AccountDatabase& nativeAccountDatabase();
// Tests only: install databases (not owned; nullptr goes back to the native ones).
void installAccountDatabase(AccountDatabase* database);

} // namespace HX
