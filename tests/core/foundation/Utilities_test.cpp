/*
 * Checks the general helpers for hashing, error texts, accounts, dates, settings, DNS servers,
 * paths, request names and sleeping against fixed expected values. The helpers take no source as
 * an argument, so a test prepares the surroundings they read first: errno, a fake account
 * database, the application's names or a resolv.conf under the mapped system path. Much of the
 * checking is about input that has no answer, where a helper must return its agreed empty value
 * and not something that looks like a real result.
 */
#include "core/foundation/Utilities.h"
#include "core/foundation/SystemRoot.h"
#include "support/FakeAccountDatabase.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>


namespace {

// Creates missing parent folders first, because QFile does not. A failed ASSERT_TRUE returns from
// this helper only; the calling test runs on with the failure recorded.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

TEST(UtilitiesTest, Sha1IsFips180Hex)
{
    // The last input needs its explicit length of 2: built from the literal alone, the array would
    // end at the NUL byte and hash as empty.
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
    // errno is set directly before the call, since other library calls in between could overwrite
    // it.
    errno = ENOENT;
    EXPECT_EQ(HX::Utilities::getCurrentErrorString(), QString::fromLocal8Bit(strerror(ENOENT)));
    errno = 123456;
    EXPECT_TRUE(HX::Utilities::getCurrentErrorString().contains(QLatin1String("123456")));
}

TEST(UtilitiesTest, AccountsComeFromTheInstalledDatabase)
{
    hxtest::FakeAccountDatabase accounts;
    accounts.addUser(QStringLiteral("root"), 0, 0, QStringLiteral("System Administrator"));
    accounts.addUser(QStringLiteral("jane"), 501, 20, QStringLiteral("Jane Doe,Room 1,,"));
    // A second name for id 501: a lookup by id must give the entry added first, while a lookup by
    // name still finds this one.
    accounts.addUser(QStringLiteral("jane-again"), 501, 20);
    accounts.addGroup(QStringLiteral("wheel"), 0, {QStringLiteral("root")});
    accounts.addGroup(QStringLiteral("staff"), 20);
    accounts.addLogin("jane", "console");
    accounts.addLogin("root", "ttys000");

    // Entries keep the order in which they were added. The full name is passed on whole, commas
    // included, and is empty for a user added without one.
    const std::vector<std::tuple<QString, unsigned, QString>> users = {
        {QStringLiteral("root"), 0u, QStringLiteral("System Administrator")},
        {QStringLiteral("jane"), 501u, QStringLiteral("Jane Doe,Room 1,,")},
        {QStringLiteral("jane-again"), 501u, QString()}};
    EXPECT_EQ(HX::Utilities::getUsers(), users);
    const std::vector<std::pair<QString, unsigned>> groups = {{QStringLiteral("wheel"), 0u},
                                                              {QStringLiteral("staff"), 20u}};
    EXPECT_EQ(HX::Utilities::getUserGroups(), groups);
    const std::vector<std::pair<QByteArray, QByteArray>> logins = {{"jane", "console"}, {"root", "ttys000"}};
    EXPECT_EQ(HX::Utilities::getLoginsAndTty(), logins);

    EXPECT_EQ(HX::Utilities::getUser(501), std::make_pair(QStringLiteral("jane"), 501u)) << "the first of one id";
    EXPECT_EQ(HX::Utilities::getUserGroup(20), std::make_pair(QStringLiteral("staff"), 20u));
    EXPECT_EQ(HX::Utilities::unixUserId(QStringLiteral("jane-again")), 501u);
    EXPECT_EQ(HX::Utilities::unixUserId(QStringLiteral("root")), 0u);
    // Id 0 is a real group here, so the optional is what separates wheel from a name that was not
    // found.
    EXPECT_EQ(HX::Utilities::unixGroupId(QStringLiteral("wheel")), std::optional<unsigned>(0));
}

TEST(UtilitiesTest, UnknownNamesAndIds)
{
    hxtest::FakeAccountDatabase accounts;
    accounts.addUser(QStringLiteral("root"), 0, 0);
    accounts.addGroup(QStringLiteral("wheel"), 0);
    // An unknown user must never come back as root's id.
    EXPECT_EQ(HX::Utilities::unixUserId(QStringLiteral("no-such-user-hx")), HX::Utilities::kNoUserId);
    EXPECT_EQ(HX::Utilities::unixUserId(QString()), HX::Utilities::kNoUserId);
    EXPECT_EQ(HX::Utilities::unixGroupId(QStringLiteral("no-such-group-hx")), std::nullopt);
    // An unknown id gives an empty name with id 0. As 0 is also root's id, callers must test the
    // name and not the number. The id used is above 2147483647, the largest signed 32-bit value.
    EXPECT_EQ(HX::Utilities::getUser(4000000000u), std::make_pair(QString(), 0u));
    EXPECT_EQ(HX::Utilities::getUserGroup(4000000000u), std::make_pair(QString(), 0u));
}

TEST(UtilitiesTest, DateTimeFromString)
{
    // The blanks, tab and newline around the text must be trimmed before parsing; the result
    // equals that of the bare text.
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
    // The file goes to the path that systemPath() gives for /etc/resolv.conf, and must be there
    // before getDNS() is called.
    writeFile(HX::systemPath(QStringLiteral("/etc/resolv.conf")), fixture.readAll());
    // Servers come in this order, and the IPv6 address is wrapped in square brackets while IPv4
    // addresses stay plain.
    const QList<QString> expected = {QStringLiteral("192.0.2.1"), QStringLiteral("[2001:db8::53]"),
                                     QStringLiteral("198.51.100.7")};
    EXPECT_EQ(getDNS(), expected);
}

TEST(UtilitiesTest, NoResolvConfGivesNoDnsServers)
{
    // Passes only while no resolv.conf from another test is visible here.
    EXPECT_TRUE(getDNS().isEmpty());
}

TEST(UtilitiesTest, TranslationDirIsThreeLevelsAboveTheProgram)
{
    // For a program in /a/b/c/d the three steps lead to /a, so the expected folder is
    // /a/translations.
    QDir expected(QCoreApplication::applicationDirPath());
    expected.cdUp();
    expected.cdUp();
    expected.cdUp();
    EXPECT_EQ(translationDir().absolutePath(), expected.absoluteFilePath(QStringLiteral("translations")));
}

TEST(UtilitiesTest, RequestCodeNames)
{
    // Packs four characters into one number, the first in the highest byte: "F2BL" becomes
    // 0x4632424C. The cast to uint8_t keeps a negative char from spreading its sign into the
    // higher bytes.
    const auto code = [](const char* text) {
        return (unsigned(uint8_t(text[0])) << 24) | (unsigned(uint8_t(text[1])) << 16)
            | (unsigned(uint8_t(text[2])) << 8) | unsigned(uint8_t(text[3]));
    };
    // Case matters: dlFI and dlFi are different requests, and 'D' has a name while 'd' has none.
    // One-letter codes are the plain character value, not packed. Unknown codes, 0 included, give
    // an empty name.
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
        // Codes without a name are left out here, because getRequestText() answers them with a
        // sentence holding the number, as checked for 42 below.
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
    // A negative time must count as nothing to wait for; taken as an unsigned number it would be
    // an enormous one.
    HX::Utilities::msleep(std::chrono::milliseconds(-5));
    QElapsedTimer timer;
    timer.start();
    HX::Utilities::msleep(std::chrono::milliseconds(20));
    EXPECT_GE(timer.elapsed(), 20);
}

} // namespace
