#include "core/foundation/Utilities.h"
#include "core/foundation/SystemRoot.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include <utmpx.h>

namespace {

QList<QList<QByteArray>> getent(const char* database)
{
    QProcess process;
    process.start(QStringLiteral("getent"), {QString::fromLatin1(database)});
    EXPECT_TRUE(process.waitForFinished(10000));
    QList<QList<QByteArray>> rows;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            rows.append(line.split(':'));
    return rows;
}

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

TEST(UtilitiesTest, Sha1IsFips180Hex)
{
    const struct {
        QByteArray input;
        const char* digest;
    } rows[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {QByteArray("\0\xff", 2), "aa3e5dcdd77b153f2e59bd0d8794fde33cb4e486"},
    };
    for (const auto& r : rows) {
        const QString digest = HX::Utilities::sha1(r.input);
        EXPECT_EQ(digest.size(), 40);
        EXPECT_EQ(digest, digest.toLower());
        EXPECT_EQ(digest, QString::fromLatin1(r.digest));
    }
}

TEST(UtilitiesTest, CurrentErrorString)
{
    errno = ENOENT;
    EXPECT_EQ(HX::Utilities::getCurrentErrorString(), QString::fromLocal8Bit(strerror(ENOENT)));
    errno = 123456;
    EXPECT_TRUE(HX::Utilities::getCurrentErrorString().contains(QLatin1String("123456")));
}

TEST(UtilitiesTest, UsersMatchThePasswordDatabase)
{
    std::set<std::tuple<QString, unsigned, QString>> expected;
    for (const auto& row : getent("passwd"))
        expected.emplace(QString::fromUtf8(row.value(0)), row.value(2).toUInt(), QString::fromUtf8(row.value(4)));
    const auto users = HX::Utilities::getUsers();
    const std::set<std::tuple<QString, unsigned, QString>> actual(users.begin(), users.end());
    EXPECT_FALSE(actual.empty());
    EXPECT_EQ(actual, expected);

    for (const auto& [name, uid, fullName] : users) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(HX::Utilities::unixUserId(name), uid);
        EXPECT_EQ(HX::Utilities::getUser(uid).second, uid);
    }
    EXPECT_EQ(HX::Utilities::getUser(0), std::make_pair(QStringLiteral("root"), 0u));
}

TEST(UtilitiesTest, GroupsMatchTheGroupDatabase)
{
    std::set<std::pair<QString, unsigned>> expected;
    for (const auto& row : getent("group"))
        expected.emplace(QString::fromUtf8(row.value(0)), row.value(2).toUInt());
    const auto groups = HX::Utilities::getUserGroups();
    const std::set<std::pair<QString, unsigned>> actual(groups.begin(), groups.end());
    EXPECT_FALSE(actual.empty());
    EXPECT_EQ(actual, expected);

    for (const auto& [name, gid] : groups) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(HX::Utilities::unixGroupId(name), std::optional<unsigned>(gid));
        EXPECT_EQ(HX::Utilities::getUserGroup(gid).second, gid);
    }
}

TEST(UtilitiesTest, UnknownNamesAndIds)
{
    // An unknown user must never come back as root's id.
    EXPECT_EQ(HX::Utilities::unixUserId(QStringLiteral("no-such-user-hx")), HX::Utilities::kNoUserId);
    EXPECT_NE(HX::Utilities::unixUserId(QStringLiteral("no-such-user-hx")), 0u);
    EXPECT_EQ(HX::Utilities::unixUserId(QString()), HX::Utilities::kNoUserId);
    EXPECT_EQ(HX::Utilities::unixGroupId(QStringLiteral("no-such-group-hx")), std::nullopt);
    EXPECT_EQ(HX::Utilities::getUser(4000000000u), std::make_pair(QString(), 0u));
    EXPECT_EQ(HX::Utilities::getUserGroup(4000000000u), std::make_pair(QString(), 0u));
    EXPECT_EQ(HX::Utilities::unixUserId(QStringLiteral("root")), 0u);
    EXPECT_EQ(HX::Utilities::unixGroupId(QStringLiteral("root")), std::optional<unsigned>(0));
}

TEST(UtilitiesTest, LoginsAreTheUserProcessRecords)
{
    const auto record = [](short type, const char* user, const char* line) {
        struct utmpx entry;
        std::memset(&entry, 0, sizeof entry);
        entry.ut_type = type;
        std::strncpy(entry.ut_user, user, sizeof entry.ut_user);
        std::strncpy(entry.ut_line, line, sizeof entry.ut_line);
        return QByteArray(reinterpret_cast<const char*>(&entry), sizeof entry);
    };
    const QByteArray longName(sizeof(utmpx::ut_user), 'n');
    writeFile(HX::systemPath(QStringLiteral(_PATH_UTMPX)),
              record(BOOT_TIME, "reboot", "~") + record(USER_PROCESS, "alice", "console")
                  + record(LOGIN_PROCESS, "LOGIN", "tty1") + record(DEAD_PROCESS, "carol", "pts/3")
                  + record(USER_PROCESS, "bob", "ttys001") + record(USER_PROCESS, longName.constData(), "pts/9"));

    const auto logins = HX::Utilities::getLoginsAndTty();
    const std::vector<std::pair<QByteArray, QByteArray>> expected = {
        {"alice", "console"}, {"bob", "ttys001"}, {longName, "pts/9"}};
    EXPECT_EQ(logins, expected);
}

TEST(UtilitiesTest, MissingLoginDatabaseGivesNoLogins)
{
    EXPECT_TRUE(HX::Utilities::getLoginsAndTty().empty());
}

TEST(UtilitiesTest, DateTimeFromString)
{
    const QDateTime parsed = HX::Utilities::dateTimeFromString(QStringLiteral(" \t2024-05-01T10:20:30Z\n "), Qt::ISODate);
    EXPECT_TRUE(parsed.isValid());
    EXPECT_EQ(parsed, QDateTime::fromString(QStringLiteral("2024-05-01T10:20:30Z"), Qt::ISODate));
    EXPECT_FALSE(HX::Utilities::dateTimeFromString(QStringLiteral("yesterday"), Qt::ISODate).isValid());
    EXPECT_FALSE(HX::Utilities::dateTimeFromString(QString(), Qt::RFC2822Date).isValid());
}

TEST(UtilitiesTest, LocalSettingsDefaultToTheApplicationNames)
{
    QCoreApplication::setOrganizationName(QStringLiteral("HalvexTestOrg"));
    QCoreApplication::setApplicationName(QStringLiteral("HalvexTestApp"));
    const auto defaults = HX::Utilities::localSettings(QSettings::UserScope, QString(), QString());
    EXPECT_EQ(defaults->organizationName(), QStringLiteral("HalvexTestOrg"));
    EXPECT_EQ(defaults->applicationName(), QStringLiteral("HalvexTestApp"));
    EXPECT_EQ(defaults->parent(), nullptr);
    const auto named = HX::Utilities::localSettings(QSettings::SystemScope, QStringLiteral("o"), QStringLiteral("a"));
    EXPECT_EQ(named->organizationName(), QStringLiteral("o"));
    EXPECT_EQ(named->applicationName(), QStringLiteral("a"));
    EXPECT_EQ(named->scope(), QSettings::SystemScope);
}

TEST(UtilitiesTest, DnsServersFromResolvConf)
{
    QFile fixture(hxtest::testDataPath(QStringLiteral("core/foundation/testdata/resolv-mixed.conf")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    writeFile(HX::systemPath(QStringLiteral("/etc/resolv.conf")), fixture.readAll());
    const QList<QString> expected = {QStringLiteral("192.0.2.1"), QStringLiteral("[2001:db8::53]"),
                                     QStringLiteral("198.51.100.7")};
    EXPECT_EQ(getDNS(), expected);
}

TEST(UtilitiesTest, NoResolvConfGivesNoDnsServers)
{
    EXPECT_TRUE(getDNS().isEmpty());
}

TEST(UtilitiesTest, TranslationDirIsThreeLevelsAboveTheProgram)
{
    QDir expected(QCoreApplication::applicationDirPath());
    expected.cdUp();
    expected.cdUp();
    expected.cdUp();
    EXPECT_EQ(translationDir().absolutePath(), expected.absoluteFilePath(QStringLiteral("translations")));
}

TEST(UtilitiesTest, RequestCodeNames)
{
    const auto code = [](const char* text) {
        return (unsigned(uint8_t(text[0])) << 24) | (unsigned(uint8_t(text[1])) << 16)
            | (unsigned(uint8_t(text[2])) << 8) | unsigned(uint8_t(text[3]));
    };
    const struct {
        unsigned code;
        const char* name;
    } rows[] = {
        {'D', "kREQUEST_DATA_FORK"},
        {'S', "kREQUEST_FILTER_MANIFEST"},
        {code("F2BL"), "DR_SERVER_LOGON_2"},
        {code("FSil"), "DR_GET_KIOSK_FILESET_INFO_LIST"},
        {code("Fsul"), "DR_SERVER_SEND_SOFTWARE_UPDATE_LIST"},
        {code("dlFI"), "DR_REQUEST_DOWNLOAD_FILE_2"},
        {code("dlFi"), "DR_REQUEST_DOWNLOAD_FILE"},
        {code("gFIN"), "DR_REQUEST_FILE_INFO_2"},
        {code("gFIn"), "DR_REQUEST_FILE_INFO"},
        {code("ssV2"), "DR_SERVER_SEND_FS_STATUS"},
        {'d', ""},
        {0, ""},
        {code("FBhb"), ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(HX::Utilities::getRequestRawText(r.code), QString::fromLatin1(r.name));
        if (*r.name) {
            EXPECT_EQ(HX::Utilities::getRequestText(r.code), QString::fromLatin1(r.name));
        }
    }
    EXPECT_EQ(HX::Utilities::getRequestText(42),
              QStringLiteral("request type 42 not defined. If DB access needed by a new request, then put in needsDB()"));
}

TEST(UtilitiesTest, SleepReturnsAtOnceForNothing)
{
    HX::Utilities::msleep(std::chrono::milliseconds(0));
    HX::Utilities::msleep(std::chrono::milliseconds(-5));
    QElapsedTimer timer;
    timer.start();
    HX::Utilities::msleep(std::chrono::milliseconds(20));
    EXPECT_GE(timer.elapsed(), 20);
}

} // namespace
