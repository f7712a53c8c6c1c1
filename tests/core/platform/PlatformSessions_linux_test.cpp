// The Linux half's computer name, console user, languages, trust store and URL opening.

#include "core/platform/PlatformServices.h"

#include "core/foundation/SystemRoot.h"
#include "support/FakeProcessLauncher.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>

#include <sys/stat.h>

namespace {

void writeSystemFile(const QString& fixedPath, const QByteArray& content)
{
    const QString path = HX::systemPath(fixedPath);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

HX::PlatformServices& native()
{
    return HX::nativePlatformServices();
}

TEST(LinuxComputerName, PrettyNameFirstThenHostName)
{
    EXPECT_EQ(native().computerName(), QString());
    writeSystemFile(QStringLiteral("/etc/hostname"), "build-07\n");
    EXPECT_EQ(native().computerName(), QStringLiteral("build-07"));
    writeSystemFile(QStringLiteral("/etc/machine-info"), "CHASSIS=laptop\nPRETTY_HOSTNAME=\"Jane's Laptop\"\n");
    EXPECT_EQ(native().computerName(), QStringLiteral("Jane's Laptop"));
}

TEST(LinuxConsoleUser, ActiveSessionOfTheFirstSeat)
{
    const struct {
        const char* name;
        QByteArray seat;
        QByteArray session; // of session "c7"
        QString user;
    } rows[] = {
        {"no seat", QByteArray(), QByteArray(), QString()},
        {"seat without active session", "IS_SEAT0=1\nCAN_GRAPHICAL=1\n", QByteArray(), QString()},
        {"user session", "IS_SEAT0=1\nACTIVE=c7\nACTIVE_UID=1000\n", "UID=1000\nUSER=1000\nNAME=jane\nCLASS=user\n",
         QStringLiteral("jane")},
        {"greeter is the login window", "ACTIVE=c7\n", "UID=118\nNAME=gdm\nCLASS=greeter\n",
         QStringLiteral("loginwindow")},
        {"session file gone", "ACTIVE=c8\n", "NAME=jane\n", QString()},
        {"name from the uid", "ACTIVE=c7\n", "UID=0\nCLASS=user\n", QStringLiteral("root")},
        {"no path tricks", "ACTIVE=../../etc/x\n", QByteArray(), QString()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QDir(HX::systemPath(QStringLiteral("/run"))).removeRecursively();
        if (!row.seat.isNull())
            writeSystemFile(QStringLiteral("/run/systemd/seats/seat0"), row.seat);
        if (!row.session.isNull())
            writeSystemFile(QStringLiteral("/run/systemd/sessions/c7"), row.session);
        writeSystemFile(QStringLiteral("/etc/x"), "NAME=intruder\n");
        EXPECT_EQ(native().consoleUserName(), row.user);
    }
}

TEST(LinuxLanguages, FromTheLanguageListOrTheLocale)
{
    const struct {
        const char* language;
        const char* lang;
        QStringList languages;
    } rows[] = {
        {"de_CH:fr_CH.UTF-8:en", "de_CH.UTF-8", {QStringLiteral("de-CH"), QStringLiteral("fr-CH"), QStringLiteral("en")}},
        {"", "en_GB.UTF-8", {QStringLiteral("en-GB")}},
        {"", "C", {}},
        {"en:en", "", {QStringLiteral("en")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.language);
        qputenv("LANGUAGE", row.language);
        qputenv("LANG", row.lang);
        qunsetenv("LC_ALL");
        EXPECT_EQ(native().preferredLanguages(), row.languages);
    }
}

QByteArray testCertificateDer()
{
    QFile file(hxtest::testDataPath(QStringLiteral("core/platform/testdata/trusted-ca.pem")));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    return certificates.isEmpty() ? QByteArray() : certificates.first().toDer();
}

TEST(LinuxTrustStore, AddsOnceWithTheRebuildAndReadableMode)
{
    hxtest::FakeProcessLauncher runner;
    runner.setResult(QStringLiteral("/usr/sbin/update-ca-certificates"), hxtest::FakeProcessLauncher::exited("1 added"));
    const QByteArray der = testCertificateDer();
    ASSERT_FALSE(der.isEmpty());

    EXPECT_EQ(native().addTrustedCertificate(der), HX::PlatformServices::TrustResult::Added);
    const QStringList files = QDir(HX::systemPath(QStringLiteral("/usr/local/share/ca-certificates")))
                                  .entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.first().startsWith(QStringLiteral("halvex-")) && files.first().endsWith(QStringLiteral(".crt")));
    const QString path = HX::systemPath(QStringLiteral("/usr/local/share/ca-certificates/")) + files.first();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    QFile stored(path);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(QSslCertificate(stored.readAll(), QSsl::Pem).toDer(), der);
    EXPECT_EQ(runner.calls().size(), 1);

    EXPECT_EQ(native().addTrustedCertificate(der), HX::PlatformServices::TrustResult::AlreadyPresent);
    EXPECT_EQ(runner.calls().size(), 1) << "nothing to rebuild";
}

TEST(LinuxTrustStore, FailuresAreFailures)
{
    hxtest::FakeProcessLauncher runner; // update-ca-certificates "cannot start"
    EXPECT_EQ(native().addTrustedCertificate("not a certificate"), HX::PlatformServices::TrustResult::Failed);
    EXPECT_EQ(native().addTrustedCertificate(testCertificateDer()), HX::PlatformServices::TrustResult::Failed);
}

// A rebuild that ends with an error is no success, and the next attempt rebuilds again.
TEST(LinuxTrustStore, AFailedRebuildIsRetriedNextTime)
{
    const QString folder = HX::systemPath(QStringLiteral("/usr/local/share/ca-certificates"));
    QDir(folder).removeRecursively();
    hxtest::FakeProcessLauncher runner;
    runner.setResult(QStringLiteral("/usr/sbin/update-ca-certificates"), hxtest::FakeProcessLauncher::exited("", 1));
    const QByteArray der = testCertificateDer();
    EXPECT_EQ(native().addTrustedCertificate(der), HX::PlatformServices::TrustResult::Failed);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    runner.setResult(QStringLiteral("/usr/sbin/update-ca-certificates"), hxtest::FakeProcessLauncher::exited("1 added"));
    EXPECT_EQ(native().addTrustedCertificate(der), HX::PlatformServices::TrustResult::Added);
    EXPECT_EQ(runner.calls().size(), 2);
}

TEST(LinuxOpenUrl, ThroughTheDesktopOpener)
{
    hxtest::FakeProcessLauncher runner;
    runner.setResult(QStringLiteral("/usr/bin/xdg-open"), hxtest::FakeProcessLauncher::exited());
    EXPECT_TRUE(native().openUrl(QUrl::fromLocalFile(QStringLiteral("/System/Library/PreferencePanes/PrintAndFax.prefPane"))));
    ASSERT_EQ(runner.calls().size(), 1);
    EXPECT_EQ(runner.calls().first().arguments,
              QList<QString>{QStringLiteral("file:///System/Library/PreferencePanes/PrintAndFax.prefPane")});
    runner.setResult(QStringLiteral("/usr/bin/xdg-open"), hxtest::FakeProcessLauncher::timedOut());
    EXPECT_FALSE(native().openUrl(QUrl(QStringLiteral("file:///x"))));
}

} // namespace
