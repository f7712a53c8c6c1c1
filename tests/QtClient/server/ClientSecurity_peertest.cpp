// The daemon's device identity against the fake authentication service: what the client tells
// the server in its signing request, the bus settings announced with a new certificate, the
// catalog marked disconnected, the imaging-mode request, the fallback without a certificate,
// a configuration change starting a check, and the enrollment token of a later install.
#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/catalog/Catalog.h"
#include "QtClient/server/ClientSecurity.h"
#include "QtClient/daemon/MainController.h"
#include "QtClient/settings/PrefManager.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/HalvexVersion.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/SystemRoot.h"
#include "core/transport/AuthRestClient.h"
#include "core/transport/SocketMan.h"
#include "support/CertFactory.h"
#include "support/LogFile.h"
#include "support/Peer.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QSslConfiguration>

#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

Q_DECLARE_METATYPE(gpb_server::NatsConfiguration)

namespace {

// Writes a file below the test's root, making its folders first.
QString putFile(const QString& relative, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(hxtest::tempPath(relative)).absolutePath());
    return hxtest::writeTempFile(relative, bytes);
}

const QString kFingerprint = QStringLiteral("fedcba9876543210fedcba9876543210fedcba98");

struct Logged {
    QString method;
    QString path;
    QByteArray body;
    int status = 0;
};

class ClientSecurityPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        qRegisterMetaType<gpb_server::NatsConfiguration>();
        HX::SocketMan::QAsetUsesSocketsInTests(true);
        HX::HXSingleton<HX::ClientFingerprint>::instance()->setStoredFingerprint(kFingerprint);
        clientsCa = clients.createCa(QStringLiteral("Halvex Clients CA"));
        serverCa = servers.createCa(QStringLiteral("Halvex Server CA"));
        serverCert = servers.issue(QStringLiteral("localhost"), {QStringLiteral("localhost")});
        ASSERT_FALSE(clientsCa.isNull() || serverCert.isNull()) << (clients.error() + servers.error()).toStdString();
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(tls.caCertificates() << serverCa.certificate());
        QSslConfiguration::setDefaultConfiguration(tls);
        service = std::make_unique<hxtest::Peer>(QStringLiteral("fake-auth-service"),
                                                 QStringList{serverCert.certificatePath, serverCert.keyPath,
                                                             clientsCa.certificatePath, clientsCa.keyPath});
        ASSERT_TRUE(service->started()) << service->error().toStdString();

        prefs->server = QStringLiteral("localhost");
        prefs->clientName = QStringLiteral("Lab Mac");
        prefs->tickleInterval = 77;
        prefs->dravikRelays[1].host = QStringLiteral("relay.example");
        prefs->dravikRelays[1].port = 20030;
        security = std::make_unique<ClientSecurity>(hxtest::tempPath(QStringLiteral("private/var/Halvex")));
        security->setRestPort(static_cast<quint16>(service->port()));
    }

    void TearDown() override { HX::MainController::m_IsImagingMode = false; }

    void overrides(const QJsonObject& values)
    {
        QFile file(service->stateDir() + QStringLiteral("/overrides.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(values).toJson());
    }

    QList<Logged> log() const
    {
        QList<Logged> entries;
        for (const QByteArray& line : hxtest::fileContents(service->stateDir() + QStringLiteral("/requests.log")).split('\n')) {
            if (line.isEmpty())
                continue;
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            entries << Logged{o.value("method").toString(), o.value("path").toString(), o.value("body").toString().toUtf8(),
                              o.value("status").toInt()};
        }
        return entries;
    }

    HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
    hxtest::CertFactory clients{hxtest::tempPath(QStringLiteral("pki/clients"))};
    hxtest::CertFactory servers{hxtest::tempPath(QStringLiteral("pki/servers"))};
    hxtest::IssuedCertificate clientsCa, serverCa, serverCert;
    std::unique_ptr<hxtest::Peer> service;
    std::unique_ptr<ClientSecurity> security;
};

TEST_F(ClientSecurityPeer, SigningRequestDescribesThisClientAndTheNewCertificateReachesTheBus)
{
    struct Row {
        const char* name;
        bool imaging;
        QString fingerprint;
        QString path;
        bool result;
    };
    // Imaging-mode fingerprints carry the "ryx-" prefix; any other would be replaced.
    const QString imagingFingerprint = QStringLiteral("ryx-0042");
    const Row rows[] = {
        {"enrollment request", false, kFingerprint, QStringLiteral("/auth/client/enrollment_request"), true},
        {"imaging: the signing request under the common name; stored, yet no success", true, imagingFingerprint,
         QStringLiteral("/auth/client/certificate_signing_request/") + imagingFingerprint, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HX::HXSingleton<HX::ClientFingerprint>::instance()->setStoredFingerprint(row.fingerprint);
        QFile::remove(security->certificatePath());
        QFile::remove(security->privateKeyPath());
        QFile::remove(service->stateDir() + QStringLiteral("/requests.log"));
        HX::MainController::m_IsImagingMode = row.imaging;
        HX::Catalog::instance()->setConnected(true);
        QSignalSpy bus(security.get(), &Security::onMessagingConfigurationChanged);
        setUnitTestCurrentTime(1700000000);

        EXPECT_EQ(security->checkCertificateImpl(), row.result);
        setUnitTestCurrentTime(0);

        const QList<Logged> requests = log();
        ASSERT_FALSE(requests.isEmpty());
        EXPECT_EQ(requests.last().path, row.path);
        EXPECT_EQ(requests.last().status, 200);
        const QJsonObject sent = QJsonDocument::fromJson(requests.last().body).object();
        EXPECT_EQ(sent.value("halvex_client_name").toString(), QStringLiteral("Lab Mac"));
        EXPECT_EQ(sent.value("halvex_client_version").toString(), HalvexVersion().toString(3));
        EXPECT_EQ(sent.value("device_id").toString(), row.fingerprint);
        EXPECT_EQ(QDateTime::fromString(sent.value("enroll_date").toString(), Qt::ISODate).toSecsSinceEpoch(), 1700000000);
        const QString platform = sent.value("platform").toString();
        EXPECT_EQ(platform.size(), 1);
        EXPECT_TRUE(QStringLiteral("xil").contains(platform)) << platform.toStdString();
        EXPECT_TRUE(sent.value("csr").toString().startsWith(QStringLiteral("-----BEGIN CERTIFICATE REQUEST-----")));

        // The certificate the service issued is on disk in both cases, for this device.
        const CertAndPKey identity = security->getCertificate();
        ASSERT_FALSE(identity.certificate().isNull());
        EXPECT_EQ(identity.certificate().subjectInfo(QSslCertificate::CommonName), QStringList{row.fingerprint});
        // Stored, so the next tick logs on again with the new identity.
        EXPECT_FALSE(HX::Catalog::instance()->isConnected());

        ASSERT_GE(bus.count(), 1);
        const auto announced = bus.last().at(0).value<gpb_server::NatsConfiguration>();
        EXPECT_EQ(announced.client_certificate(), hxtest::fileContents(security->certificatePath()).toStdString());
        EXPECT_EQ(announced.client_private_key(), hxtest::fileContents(security->privateKeyPath()).toStdString());
        EXPECT_EQ(announced.ca(), clientsCa.certificatePem.toStdString());
        ASSERT_EQ(announced.servers_size(), 2);
        EXPECT_EQ(announced.servers(0), "tls://relay.example:20026");
        EXPECT_EQ(announced.servers(1), "tls://localhost:20022");
        EXPECT_EQ(announced.connection_name(), "Halvex Client " + row.fingerprint.toStdString());
    }
}

TEST_F(ClientSecurityPeer, CheckThatCannotGetACertificateFallsBackAndRetriesAfterTheTickleInterval)
{
    // A working identity first, installed for outgoing connections.
    ASSERT_TRUE(security->checkCertificateImpl());
    ASSERT_FALSE(security->securityContext()->configuration().localCertificate().isNull());
    // Then the service loses the CA and the certificate is gone from disk.
    QFile::remove(security->caForClientsPath());
    QFile::remove(security->certificatePath());
    overrides({{"GET /auth/ca_for_clients", QJsonObject{{"status", 503}}}});
    hxtest::LogFile logFile;

    Q_EMIT security->signalCheckCertificate();

    EXPECT_EQ(logFile.containing(QStringLiteral("Falling back to no certificate.")),
              QStringList{QStringLiteral("INFO Falling back to no certificate.")});
    EXPECT_TRUE(security->securityContext()->configuration().localCertificate().isNull());
    EXPECT_TRUE(security->securityContext()->configuration().privateKey().isNull());
    EXPECT_EQ(security->pendingRetryIntervalMsForTests(), 77000);
}

TEST_F(ClientSecurityPeer, AnnouncedConfigurationChangeStartsACheck)
{
    QSignalSpy checks(security.get(), &Security::signalCheckCertificate);
    // No identity-related key changed: a check runs all the same.
    Q_EMIT prefs->preferencesChanged(prefs);
    ASSERT_TRUE(checks.count() == 1 || checks.wait(5000));
    EXPECT_EQ(checks.count(), 1);
    const QList<Logged> requests = log();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.first().path, QStringLiteral("/auth/ca_for_clients"));
}

// A CA for clients in its last year is fetched again at every check. A burst of preference
// changes (the server setting several over the bus) starts the check of the first and one more
// for the rest, and each fetches the CA at once: the main thread is never held for seconds per
// change.
TEST_F(ClientSecurityPeer, ChangesInARowShareOneFurtherCheckThatWaitsForNothing)
{
    const QString pki = hxtest::tempPath(QStringLiteral("pki/last-year"));
    QDir().mkpath(pki);
    QProcess openssl;
    openssl.setWorkingDirectory(pki);
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                   "ca.key", "-out", "ca.pem", "-subj", "/CN=Halvex Clients CA", "-days", "200", "-addext",
                   "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
    ASSERT_TRUE(openssl.waitForFinished(30000) && openssl.exitCode() == 0)
        << openssl.readAllStandardError().toStdString();
    hxtest::Peer lastYear(QStringLiteral("fake-auth-service"),
                          {serverCert.certificatePath, serverCert.keyPath, pki + "/ca.pem", pki + "/ca.key"});
    ASSERT_TRUE(lastYear.started()) << lastYear.error().toStdString();
    security->setRestPort(static_cast<quint16>(lastYear.port()));
    security->checkCertificateImpl();
    ASSERT_TRUE(QFileInfo::exists(security->caForClientsPath()));

    hxtest::LogFile logged;
    QSignalSpy checks(security.get(), &Security::signalCheckCertificate);
    for (int i = 0; i < 100; ++i) {
        Q_EMIT prefs->preferencesChanged(prefs);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(checks.count() >= 2 || checks.wait(5000));
    // Nothing else of the burst comes later.
    QSignalSpy later(security.get(), &Security::signalCheckCertificate);
    later.wait(2 * ClientSecurity::kPreferencesCheckDelayMs);
    EXPECT_EQ(checks.count(), 2);
    EXPECT_TRUE(logged.containing(QStringLiteral("getCAForClients Waiting")).isEmpty())
        << logged.containing(QStringLiteral("getCAForClients")).join('\n').toStdString();
}

TEST_F(ClientSecurityPeer, EnrollmentTokenIsRemovedOnceTheServerIsDoneWithIt)
{
    ASSERT_TRUE(security->checkCertificateImpl());
    struct Row {
        const char* name;
        int status;
        bool removed;
        bool retry;
    };
    const Row rows[] = {
        {"taken (204)", 204, true, false},
        {"refused as bad (400)", 400, true, false},
        {"refused as spent (401)", 401, true, false},
        {"forbidden (403): kept, not retried", 403, false, false},
        {"unknown (404): kept, not retried", 404, false, false},
        {"server error (500): kept and retried", 500, false, true},
    };
    const QString token = security->enrollmentTokenPath();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QFile::remove(service->stateDir() + QStringLiteral("/requests.log"));
        overrides({{"POST /auth/client/linux_enrollment_token", QJsonObject{{"status", row.status}}}});
        putFile(QStringLiteral("usr/local/etc/hx_enrollment_token"), "  tok-123\n");
        // A fresh object per row: a retry pending from an earlier row must not count.
        ClientSecurity fresh(hxtest::tempPath(QStringLiteral("private/var/Halvex")));
        fresh.setRestPort(static_cast<quint16>(service->port()));
        hxtest::LogFile logFile(101, QStringLiteral("token-%1.log").arg(row.status));

        fresh.sendEnrollmentTokenForEnrolledClient();

        const QList<Logged> requests = log();
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests.first().path, QStringLiteral("/auth/client/linux_enrollment_token"));
        EXPECT_EQ(QJsonDocument::fromJson(requests.first().body).object().value("enrollment_token").toString(),
                  QStringLiteral("tok-123"));
        EXPECT_EQ(QFile::exists(token), !row.removed);
        EXPECT_EQ(fresh.pendingRetryIntervalMsForTests(), row.retry ? 77000 : 0);
        const QString expected = row.removed
            ? QStringLiteral("INFO The server answered the enrollment token with status %1; removing it.").arg(row.status)
            : QStringLiteral("INFO The server did not take the enrollment token (status %1); keeping it for a retry.").arg(row.status);
        EXPECT_EQ(logFile.containing(QStringLiteral("enrollment token")),
                  (QStringList{QStringLiteral("INFO Sending the enrollment token of a later install command for this enrolled client."),
                               expected}));
    }

    // An empty token and a missing file send nothing.
    QFile::remove(service->stateDir() + QStringLiteral("/requests.log"));
    putFile(QStringLiteral("usr/local/etc/hx_enrollment_token"), " \n");
    security->sendEnrollmentTokenForEnrolledClient();
    QFile::remove(token);
    security->sendEnrollmentTokenForEnrolledClient();
    EXPECT_TRUE(log().isEmpty());
}

} // namespace
