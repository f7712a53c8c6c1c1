/*
 * Exercises how the proxy credentials are stored in the application settings and installed as
 * network proxies. The fixture redirects the user settings to a temporary directory, and the tests
 * write, replace or delete the key file to steer encryption and decryption. Reading, writing and
 * proxy setup meet in one settings value, proxyConfig, which several tests inspect directly.
 * Environment variables and the application name are changed for the whole process, so the order
 * of tests matters.
 */
#include "core/http/AppSettings.h"

#include "core/foundation/InstallPaths.h"
#include "core/http/DBEncryptionKey.h"
#include "tests/support/LogFile.h"
#include "tests/support/TestRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkProxyFactory>

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace {

const QByteArray kKey = "0123456789abcdef0123456789ABCDEF";
const QByteArray kIv = "fedcba9876543210";

class AppSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QSettings::setPath affects just the objects created after it, so this has to run before
        // the test first asks for the settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, hxtest::tempPath("settings"));
        HX::setSourceTreeLayoutForTests(false);
    }

    // The file holds the key, a separator line and the IV, in that order. The function returns
    // void because ASSERT_TRUE needs it, and a failure here leaves this helper but not the calling
    // test.
    static void writeKeyFile(const QByteArray& key)
    {
        const QString path = getDBEncryptionKeyPath(QString());
        // The directory may not exist yet, and QFile does not create it.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(key + "\n__sep__\n" + kIv);
    }

    static gpb_server::ProxyAuthentications sample()
    {
        gpb_server::ProxyAuthentications list;
        auto* entry = list.add_authentications();
        entry->set_protocol(gpb_server::ProxyAuthentication::HTTPProtocol);
        entry->set_hostname("p.example");
        entry->set_port(8080);
        entry->set_username("alice");
        entry->set_password("s3cret-pw");
        return list;
    }
};

} // namespace

TEST_F(AppSettingsTest, WrittenListReadsBackWithEitherFlagAndIsStoredEncrypted)
{
    writeKeyFile(kKey);
    // The flag is false here, yet the stored value must not show the password: with a key file
    // present the list is encrypted anyway.
    AppSettings::writeToSettings(sample(), false);
    const QByteArray stored = AppSettings::settings()->value("proxyConfig").toByteArray();
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains("s3cret-pw"));

    for (bool encrypted : {true, false}) {
        bool ok = false;
        const auto list = AppSettings::readFromSettings(encrypted, &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(list.SerializeAsString(), sample().SerializeAsString()) << encrypted;
    }
    // This overload takes the path of the key file instead of a flag.
    EXPECT_EQ(AppSettings::readFromSettings(getDBEncryptionKeyPath(QString())).SerializeAsString(),
              sample().SerializeAsString());
}

TEST_F(AppSettingsTest, UnencryptedListOfAnEarlierInstallationIsRead)
{
    // Stores the plain serialised message directly, going round writeToSettings, which would have
    // encrypted it.
    AppSettings::settings()->setValue("proxyConfig", QByteArray::fromStdString(sample().SerializeAsString()));
    bool ok = false;
    EXPECT_EQ(AppSettings::readFromSettings(false, &ok).authentications_size(), 1);
    EXPECT_TRUE(ok);
}

TEST_F(AppSettingsTest, EmptyListRemovesTheStoredOne)
{
    writeKeyFile(kKey);
    AppSettings::writeToSettings(sample(), true);
    AppSettings::writeToSettings(gpb_server::ProxyAuthentications(), true);
    EXPECT_FALSE(AppSettings::settings()->contains("proxyConfig"));
    // With no value stored, reading gives an empty list, and the success pointer may be null.
    EXPECT_EQ(AppSettings::readFromSettings(true, nullptr).authentications_size(), 0);
}

TEST_F(AppSettingsTest, FailedEncryptionKeepsTheStoredList)
{
    writeKeyFile(kKey);
    AppSettings::writeToSettings(sample(), true);
    const QByteArray before = AppSettings::settings()->value("proxyConfig").toByteArray();
    // Without the key file the next write cannot encrypt. The changed user name makes sure that a
    // write that did go through would alter the stored bytes.
    QFile::remove(getDBEncryptionKeyPath(QString()));
    auto other = sample();
    other.mutable_authentications(0)->set_username("bob");
    AppSettings::writeToSettings(other, true);
    EXPECT_EQ(AppSettings::settings()->value("proxyConfig").toByteArray(), before);
}

TEST_F(AppSettingsTest, MissingKeyFileRaisesToTheReader)
{
    AppSettings::settings()->setValue("proxyConfig", QByteArray("not a list"));
    // Decryption needs the key file, and its absence surfaces as an exception and not as an empty
    // list.
    EXPECT_THROW(AppSettings::readFromSettings(true, nullptr), std::runtime_error);
    EXPECT_THROW(HX::decryptUsingDBEncryptionKeyFile(hxtest::tempPath("absent.aes"), "x"), std::runtime_error);
    // Empty data never reads the key file.
    EXPECT_TRUE(HX::decryptUsingDBEncryptionKey(QByteArray()).isEmpty());
    // Encryption treats the same situation differently: it returns an empty result instead of
    // throwing.
    EXPECT_TRUE(HX::encryptUsingDBEncryptionKey("data").isEmpty());
}

TEST_F(AppSettingsTest, StaleKeyGivesEmptyListAndSetupFallsBackToTheGivenCredentials)
{
    writeKeyFile(kKey);
    AppSettings::writeToSettings(sample(), true);
    // Has the same length as kKey, so the file stays well formed and decryption fails on the key's
    // value alone.
    writeKeyFile("ABCDEF0123456789abcdef0123456789");
    hxtest::LogFile log;
    bool ok = true;
    EXPECT_EQ(AppSettings::readFromSettings(true, &ok).authentications_size(), 0);
    EXPECT_FALSE(log.containing("[decryptUsingDBEncryptionKey] Cannot decrypt data:").isEmpty());

    setenv("https_proxy", "http://q.example:3128", 1);
    gpb_server::ProxyAuthentications given = sample();
    // Host and port are moved to those in https_proxy, since the credentials have to match the
    // proxy that the system reports. The stored list is unreadable with the new key, so alice can
    // come just from this argument.
    given.mutable_authentications(0)->set_hostname("q.example");
    given.mutable_authentications(0)->set_port(3128);
    AppSettings::setupProxies(given, true);
    const auto proxies = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(QUrl("https://server.example/")));
    ASSERT_FALSE(proxies.isEmpty());
    EXPECT_EQ(proxies[0].hostName(), "q.example");
    EXPECT_EQ(proxies[0].user(), "alice");
    EXPECT_FALSE(log.containing("Network proxy will use system settings: YES").isEmpty());
}

TEST_F(AppSettingsTest, SystemProxiesSwitchedOffInstallNothing)
{
    AppSettings::settings()->setValue("useSystemProxySettings", false);
    setenv("https_proxy", "http://q.example:3128", 1);
    hxtest::LogFile log;
    AppSettings::setupProxies(sample(), true);
    EXPECT_FALSE(log.containing("Network proxy will use system settings: NO").isEmpty());
    const auto proxies = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(QUrl("https://server.example/")));
    // Whatever proxies the query returns, none may carry a user name, which shows that the
    // credentials were not attached.
    for (const auto& proxy : proxies)
        EXPECT_TRUE(proxy.user().isEmpty());
}

TEST(AppSettingsScope, ServerProgramUsesTheSystemScope)
{
    EXPECT_EQ(AppSettings::settings()->scope(), QSettings::UserScope);
    // The scope follows the application name at each call to settings(), so renaming the program
    // is enough to switch it. The name is process-wide and is not put back, so a later test here
    // would see the system scope.
    QCoreApplication::setApplicationName("duduvorid");
    EXPECT_EQ(appName(), "duduvorid");
    EXPECT_EQ(AppSettings::settings()->scope(), QSettings::SystemScope);
    EXPECT_EQ(AppSettings::settings()->organizationName(), "halvex");
}
