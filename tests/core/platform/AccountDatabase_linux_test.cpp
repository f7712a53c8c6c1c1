// The Linux account databases against the machine's own: getent for users and groups, a
// login database written below the test's system root for the login records.
#include "core/platform/AccountDatabase.h"

#include "core/foundation/SystemRoot.h"

#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstring>
#include <set>
#include <tuple>

#include <utmpx.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

QList<QList<QByteArray>> getent(const char* database)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/getent"), {QString::fromLatin1(database)});
    EXPECT_TRUE(process.waitForFinished(10000));
    QList<QList<QByteArray>> rows;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            rows.append(line.split(':'));
    return rows;
}

HX::AccountDatabase& native()
{
    return HX::nativeAccountDatabase();
}

TEST(AccountDatabaseLinux, UsersMatchThePasswordDatabase)
{
    using Row = std::tuple<QString, unsigned, unsigned, QString, QString, QString>;
    std::set<Row> expected;
    for (const auto& row : getent("passwd"))
        expected.emplace(QString::fromUtf8(row.value(0)), row.value(2).toUInt(), row.value(3).toUInt(),
                         QString::fromUtf8(row.value(4)), QString::fromUtf8(row.value(5)),
                         QString::fromUtf8(row.value(6)));
    const std::vector<HX::UserAccount> users = native().users();
    std::set<Row> actual;
    for (const HX::UserAccount& user : users)
        actual.emplace(user.name, user.uid, user.gid, user.comment, user.home, user.shell);
    EXPECT_FALSE(actual.empty());
    EXPECT_EQ(actual, expected);

    for (const HX::UserAccount& user : users) {
        SCOPED_TRACE(user.name.toStdString());
        const auto byName = native().userByName(user.name);
        ASSERT_TRUE(byName.has_value());
        EXPECT_EQ(byName->uid, user.uid);
        const auto byId = native().userById(user.uid);
        ASSERT_TRUE(byId.has_value());
        EXPECT_EQ(byId->uid, user.uid);
    }
}

TEST(AccountDatabaseLinux, GroupsMatchTheGroupDatabase)
{
    std::set<std::tuple<QString, unsigned, QStringList>> expected;
    for (const auto& row : getent("group")) {
        const QString members = QString::fromUtf8(row.value(3));
        expected.emplace(QString::fromUtf8(row.value(0)), row.value(2).toUInt(),
                         members.split(QLatin1Char(','), Qt::SkipEmptyParts));
    }
    const std::vector<HX::GroupAccount> groups = native().groups();
    std::set<std::tuple<QString, unsigned, QStringList>> actual;
    for (const HX::GroupAccount& group : groups)
        actual.emplace(group.name, group.gid, group.members);
    EXPECT_FALSE(actual.empty());
    EXPECT_EQ(actual, expected);

    for (const HX::GroupAccount& group : groups) {
        SCOPED_TRACE(group.name.toStdString());
        const auto byName = native().groupByName(group.name);
        ASSERT_TRUE(byName.has_value());
        EXPECT_EQ(byName->gid, group.gid);
        const auto byId = native().groupById(group.gid);
        ASSERT_TRUE(byId.has_value());
        EXPECT_EQ(byId->gid, group.gid);
    }
}

TEST(AccountDatabaseLinux, UnknownAndUnaskableNamesFindNothing)
{
    const struct {
        const char* name;
        QString text;
    } rows[] = {
        {"unknown", QStringLiteral("no-such-user-hx")},
        {"empty", QString()},
        // The C library would read only "root" of it.
        {"NUL inside", QStringLiteral("root") + QChar(0) + QStringLiteral("x")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(native().userByName(row.text).has_value());
        EXPECT_FALSE(native().groupByName(row.text).has_value());
    }
    EXPECT_FALSE(native().userById(4000000000u).has_value());
    EXPECT_FALSE(native().groupById(4000000000u).has_value());
}

QByteArray utmpRecord(short type, const char* user, const char* line)
{
    struct utmpx entry;
    std::memset(&entry, 0, sizeof entry);
    entry.ut_type = type;
    std::strncpy(entry.ut_user, user, sizeof entry.ut_user);
    std::strncpy(entry.ut_line, line, sizeof entry.ut_line);
    return QByteArray(reinterpret_cast<const char*>(&entry), sizeof entry);
}

TEST(AccountDatabaseLinux, LoginsAreTheUserProcessRecordsBelowTheSystemRoot)
{
    const QByteArray longName(sizeof(utmpx::ut_user), 'n');
    const QString path = HX::systemPath(QStringLiteral(_PATH_UTMPX));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(utmpRecord(BOOT_TIME, "reboot", "~") + utmpRecord(USER_PROCESS, "alice", "console")
               + utmpRecord(LOGIN_PROCESS, "LOGIN", "tty1") + utmpRecord(DEAD_PROCESS, "carol", "pts/3")
               + utmpRecord(USER_PROCESS, "bob", "ttys001") + utmpRecord(USER_PROCESS, longName.constData(), "pts/9"));
    file.close();

    std::vector<std::pair<QByteArray, QByteArray>> logins;
    for (const HX::LoginRecord& login : native().logins())
        logins.emplace_back(login.user, login.line);
    const std::vector<std::pair<QByteArray, QByteArray>> expected = {
        {"alice", "console"}, {"bob", "ttys001"}, {longName, "pts/9"}};
    EXPECT_EQ(logins, expected);
}

// The login database is read again only when it changed; every kind of change is seen at
// once: a record rewritten in place (same size, within the same clock tick), a file replaced,
// its times put back.
TEST(AccountDatabaseLinux, EveryChangeOfTheLoginDatabaseIsSeenAtOnce)
{
    const QString path = HX::systemPath(QStringLiteral(_PATH_UTMPX));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    auto users = [] {
        QList<QByteArray> found;
        for (const HX::LoginRecord& login : native().logins())
            found.append(login.user);
        return found;
    };
    auto write = [&](const QByteArray& records) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(records);
        file.resize(records.size());
    };
    write(utmpRecord(USER_PROCESS, "alice", "pts/1"));
    EXPECT_EQ(users(), QList<QByteArray>{"alice"});
    EXPECT_EQ(users(), QList<QByteArray>{"alice"}) << "the same when asked again";
    write(utmpRecord(USER_PROCESS, "carol", "pts/1"));
    EXPECT_EQ(users(), QList<QByteArray>{"carol"}) << "rewritten in place, the same size";
    write(utmpRecord(DEAD_PROCESS, "carol", "pts/1"));
    EXPECT_TRUE(users().isEmpty()) << "a logout";

    const QByteArray replaced = utmpRecord(USER_PROCESS, "dave", "pts/2");
    {
        QFile next(path + ".new");
        ASSERT_TRUE(next.open(QIODevice::WriteOnly));
        next.write(replaced);
    }
    ASSERT_EQ(::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()), 0);
    EXPECT_EQ(users(), QList<QByteArray>{"dave"}) << "replaced by a rename";

    write(utmpRecord(USER_PROCESS, "erin", "pts/2"));
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), old, 0), 0);
    EXPECT_EQ(users(), QList<QByteArray>{"erin"}) << "its modification time put back";
}

TEST(AccountDatabaseLinux, MissingLoginDatabaseGivesNoLogins)
{
    EXPECT_TRUE(native().logins().empty());
}

void writeBelowRoot(const QString& fixedPath, const QByteArray& content)
{
    const QString path = HX::systemPath(fixedPath);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Linux writes no "console" record: the graphical user session active on seat0 counts as the
// login at the screen; other sessions, greeters and an existing console record do not add one.
TEST(AccountDatabaseLinux, TheGraphicalSeatSessionIsTheConsoleLogin)
{
    const struct {
        const char* session;
        bool consoleRecord;
        std::vector<std::pair<QByteArray, QByteArray>> expected;
    } rows[] = {
        {"NAME=jane\nTYPE=x11\nCLASS=user\n", false, {{"bob", "pts/1"}, {"jane", "console"}}},
        {"NAME=jane\nTYPE=wayland\nCLASS=user\n", false, {{"bob", "pts/1"}, {"jane", "console"}}},
        {"NAME=jane\nTYPE=tty\nCLASS=user\n", false, {{"bob", "pts/1"}}},
        {"NAME=gdm\nTYPE=wayland\nCLASS=greeter\n", false, {{"bob", "pts/1"}}},
        {"NAME=jane\nTYPE=x11\nCLASS=user\n", true, {{"alice", "console"}, {"bob", "pts/1"}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.session);
        QByteArray records = utmpRecord(USER_PROCESS, "bob", "pts/1");
        if (row.consoleRecord)
            records.prepend(utmpRecord(USER_PROCESS, "alice", "console"));
        writeBelowRoot(QStringLiteral(_PATH_UTMPX), records);
        writeBelowRoot(QStringLiteral("/run/systemd/seats/seat0"), "ACTIVE=c2\n");
        writeBelowRoot(QStringLiteral("/run/systemd/sessions/c2"), row.session);
        std::vector<std::pair<QByteArray, QByteArray>> logins;
        for (const HX::LoginRecord& login : native().logins())
            logins.emplace_back(login.user, login.line);
        EXPECT_EQ(logins, row.expected);
    }
}

TEST(AccountDatabaseLinux, LocalFilesTellLocalAccounts)
{
    writeBelowRoot(QStringLiteral("/etc/passwd"), "root:x:0:0:root:/root:/bin/bash\n"
                                                   "jane:x:1000:1000:Jane,,,:/home/jane:/bin/bash\n"
                                                   "second:x:1001:1001::/home/second:/bin/sh\n");
    EXPECT_TRUE(native().isInLocalFiles(QStringLiteral("jane")));
    EXPECT_TRUE(native().isInLocalFiles(QStringLiteral("second")));
    EXPECT_FALSE(native().isInLocalFiles(QStringLiteral("jan")));
    EXPECT_FALSE(native().isInLocalFiles(QStringLiteral("ldapuser")));
    EXPECT_FALSE(native().isInLocalFiles(QString()));
    EXPECT_FALSE(native().isInLocalFiles(QStringLiteral("jane:x")));
}

} // namespace
