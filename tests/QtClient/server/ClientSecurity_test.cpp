// The message-bus settings the device identity hands to the messaging controller: which
// nodes, in which order and on which ports, and the identity files carried whole.
#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/server/ClientSecurity.h"
#include "QtClient/settings/PrefManager.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/SystemRoot.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <QDir>

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Writes a file below the test's root, making its folders first.
QString putFile(const QString& relative, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(hxtest::tempPath(relative)).absolutePath());
    return hxtest::writeTempFile(relative, bytes);
}

const QString kFingerprint = QStringLiteral("0123456789abcdef0123456789abcdef01234567");

class ClientSecurityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HX::HXSingleton<HX::ClientFingerprint>::instance()->setStoredFingerprint(kFingerprint);
        folder = hxtest::tempPath(QStringLiteral("identity"));
        QDir().mkpath(folder);
    }

    QStringList servers(const gpb_server::NatsConfiguration& configuration)
    {
        QStringList list;
        for (const std::string& s : configuration.servers())
            list << QString::fromStdString(s);
        return list;
    }

    HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
    QString folder;
};

TEST_F(ClientSecurityTest, BusServersAreTheSetRelaysInOrderThenTheServer)
{
    struct Row {
        const char* name;
        QString server;
        QList<QPair<int, QString>> relays; // index 0..4, host (port 20030 each)
        QStringList expected;
    };
    const Row rows[] = {
        {"no relay, the server on the server's bus port", QStringLiteral("srv.example"), {},
         {QStringLiteral("tls://srv.example:20022")}},
        {"relays 1 and 3 on the relay bus port, their own ports unused",
         QStringLiteral("srv.example"),
         {{0, QStringLiteral("r1.example")}, {2, QStringLiteral("r3.example")}},
         {QStringLiteral("tls://r1.example:20026"), QStringLiteral("tls://r3.example:20026"),
          QStringLiteral("tls://srv.example:20022")}},
        {"a relay host without a port still counts", QString(), {{4, QStringLiteral("r5.example")}},
         {QStringLiteral("tls://r5.example:20026")}},
        {"nothing set", QString(), {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        prefs->resetForTests();
        prefs->server = row.server;
        for (const auto& [index, host] : row.relays) {
            prefs->dravikRelays[static_cast<size_t>(index)].host = host;
            prefs->dravikRelays[static_cast<size_t>(index)].port = index == 4 ? 0 : 20030;
        }
        ClientSecurity security(folder);
        EXPECT_EQ(servers(security.natsConfiguration()), row.expected);
    }
}

TEST_F(ClientSecurityTest, IdentityFilesTravelWholeAndMissingOnesAsEmptyText)
{
    prefs->server = QStringLiteral("srv.example");
    ClientSecurity security(folder);
    {
        const gpb_server::NatsConfiguration c = security.natsConfiguration();
        EXPECT_EQ(c.connection_name(), "Halvex Client " + kFingerprint.toStdString());
        EXPECT_EQ(c.expected_hostname(), "nats.halvex.internal");
        // Required fields are present even when their files are not.
        EXPECT_TRUE(c.has_ca() && c.has_client_certificate() && c.has_client_private_key());
        EXPECT_EQ(c.ca(), "");
        EXPECT_EQ(c.client_certificate(), "");
        EXPECT_EQ(c.client_private_key(), "");
        EXPECT_TRUE(c.IsInitialized());
    }
    const QByteArray ca = "-----BEGIN CERTIFICATE-----\nCA\n-----END CERTIFICATE-----\n";
    const QByteArray crt = "-----BEGIN CERTIFICATE-----\nLEAF\n-----END CERTIFICATE-----\n";
    const QByteArray key = "-----BEGIN PRIVATE KEY-----\nKEY\n-----END PRIVATE KEY-----\n";
    putFile(QStringLiteral("identity/ca_for_clients.crt"), ca);
    putFile(QStringLiteral("identity/client.crt"), crt);
    putFile(QStringLiteral("identity/client.key"), key);
    const gpb_server::NatsConfiguration c = security.natsConfiguration();
    EXPECT_EQ(c.ca(), ca.toStdString());
    EXPECT_EQ(c.client_certificate(), crt.toStdString());
    EXPECT_EQ(c.client_private_key(), key.toStdString());
}

TEST_F(ClientSecurityTest, DefaultFolderAndTokenPathLieBelowTheSystemRoot)
{
    ClientSecurity security;
    EXPECT_EQ(security.certificatePath(), HX::systemPath(QStringLiteral("/private/var/Halvex")) + QStringLiteral("/client.crt"));
    EXPECT_EQ(security.privateKeyPath(), HX::systemPath(QStringLiteral("/private/var/Halvex")) + QStringLiteral("/client.key"));
    EXPECT_EQ(security.caForClientsPath(),
              HX::systemPath(QStringLiteral("/private/var/Halvex")) + QStringLiteral("/ca_for_clients.crt"));
    EXPECT_EQ(security.enrollmentTokenPath(), HX::systemPath(QStringLiteral("/usr/local/etc/hx_enrollment_token")));
    EXPECT_EQ(security.restPort(), 20443);
}

} // namespace
