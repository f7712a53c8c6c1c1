// Enrolment and renewal of the device identity against the fake authentication service, through
// the real identity object and the REST client: from an empty identity folder to a client
// certificate that openssl s_server -Verify accepts, a request that waits for acceptance, and
// renewals that replace the working pair whole or not at all.
#include "core/transport/Security.h"
#include "support/TestFiles.h"

#include "core/foundation/ProcessFlags.h"
#include "core/foundation/SystemRoot.h"
#include "core/transport/AuthRestClient.h"
#include "core/transport/CertAndPKey.h"
#include "core/transport/CertificateFunctions.h"
#include "core/transport/ClientSecurityContext.h"
#include "core/transport/IdentityFiles.h"
#include "core/transport/KeyGeneration.h"
#include "core/transport/SocketMan.h"
#include "core/transport/SslSocket.h"
#include "model/HXIClient.h"

#include "support/CertFactory.h"
#include "support/Peer.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslConfiguration>
#include <QTest>

#include <functional>
#include <memory>

#include <sys/stat.h>

namespace {

namespace IF = HX::IdentityFiles;

// Sent as the device id and, unless a test changes it, used as the common name. It is also the
// last part of the paths under which the service keeps the certificate.
const QString kName = QStringLiteral("device-1");

// Goes through the atomic writer because the service may read the file while a test is changing
// it.
bool writeJson(const QString& path, const QJsonObject& object)
{
    return IF::writeFileAtomically(path, QJsonDocument(object).toJson(QJsonDocument::Compact), 0644);
}

// One line of the service's request log. log() fills it by position, so the order of the fields
// has to match the order there.
struct Logged {
    QString method;
    QString path;
    QByteArray body;
    QString contentType;
    QString clientCn;
    int status = 0;
};

// The device as the client runtime drives it: the record it enrols with, requests sent through
// the REST client and judged by the identity, retries on the check timer.
class EnrollingSecurity : public Security {
public:
    // The same REST client serves two ways: the base class gets it through setAuthService, and
    // m_rest sends the requests of this class.
    EnrollingSecurity(const QString& folder, AuthRestClient* auth)
        : Security(folder, QStringLiteral("client.key"), QStringLiteral("client.crt")), m_rest(auth)
    {
        setAuthService(auth);
    }

    bool imaging = false;  // the signing-request endpoint instead of the enrollment request
    QString commonName = kName;
    int retryMs = -1;      // negative: a retry is only counted
    // Counts every call to send a request, including one that ends before anything is sent because
    // no body could be made.
    int requests = 0;
    int retries = 0;
    int fallbacks = 0;
    // The mode of the key file at each send, read after the signing request was created and before
    // it goes out.
    QList<unsigned> keyModesAtSend;

    // Runs one check and returns its result, which emitting signalCheckCertificate does not give.
    bool check() { return checkCertificateImpl(); }

protected:
    // Takes the identity out of the settings for outgoing connections. The files on disk are not
    // touched, so a later check can still use the key.
    void fallbackToUntrusted() override
    {
        ++fallbacks;
        securityContext()->configuration().setLocalCertificateChain({});
        securityContext()->configuration().setPrivateKey(QSslKey());
    }
    // This one call covers the whole check, also when the pair on disk is still good: in the first
    // test a second check adds nothing to the service's log.
    bool checkCertificateImpl() override { return fetchCertificateFromMDM(); }
    bool sendCertificateSigningRequest() override
    {
        ++requests;
        HXIClient client;
        client.insert(QStringLiteral("device_id"), kName);
        client.insert(QStringLiteral("computer_name"), QStringLiteral("Lab Mac"));
        const QVariantMap body = createCertificateSigningRequest(client);
        // An empty body means that no signing request could be created; nothing is sent and the
        // check learns of it through the false result.
        if (body.isEmpty())
            return false;
        keyModesAtSend << hxtest::fileMode(privateKeyPath());
        // The signing-request endpoint carries the common name in its path, while the enrollment
        // request identifies the device by the body alone.
        const NetworkReply reply = imaging ? m_rest->blockingSendCertificateSigningRequest(getCommonName(), body)
                                           : m_rest->blockingSendClientEnrollmentRequest(body);
        // The base class judges the answer and installs the certificate when the answer brings
        // one.
        return handleCSRReply(reply);
    }
    // With the default of -1 nothing is scheduled, so checks run just when a test starts them and
    // the counts stay exact. From zero up, the check timer starts another check, which needs a
    // running event loop.
    void retryLaterCheckCertificate() override
    {
        ++retries;
        if (retryMs >= 0)
            m_checkTimer.start(retryMs, this);
    }
    // Lets a test ask under a name other than the device id. The service issues for the device id,
    // so the certificate then carries the wrong name.
    QString getCommonName() const override { return commonName; }

private:
    AuthRestClient* m_rest;
};

// One world: a clients CA and a server CA, the fake service signing with the clients CA, the
// REST client pointed at it and a device whose identity folder does not exist yet.
class World {
public:
    // Builds everything in the order of its dependencies: certificates, trust, service, REST
    // client, folder, device. A failure is put in `error` and ends the construction early, leaving
    // the later pointers null, so a test must check `error` before it uses the device or the
    // service.
    World()
        : clients(hxtest::tempPath(QStringLiteral("pki/clients"))), servers(hxtest::tempPath(QStringLiteral("pki/servers")))
    {
        clientsCa = clients.createCa(QStringLiteral("Halvex Clients CA"));
        serverCa = servers.createCa(QStringLiteral("Halvex Server CA"));
        serverCert = servers.issue(QStringLiteral("localhost"), {QStringLiteral("localhost")});
        if (clientsCa.isNull() || serverCert.isNull()) {
            error = clients.error() + servers.error();
            return;
        }
        // The REST client must trust the service's certificate, so the server CA is added to the
        // default TLS configuration. That default belongs to the process: the CA stays there after
        // this world is gone, next to those of other worlds.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(tls.caCertificates() << serverCa.certificate());
        QSslConfiguration::setDefaultConfiguration(tls);

        // The first pair is the service's own TLS identity; the second is the CA with which it
        // signs device certificates.
        service = std::make_unique<hxtest::Peer>(QStringLiteral("fake-auth-service"),
                                                 QStringList{serverCert.certificatePath, serverCert.keyPath,
                                                             clientsCa.certificatePath, clientsCa.keyPath});
        if (!service->started()) {
            error = service->error();
            return;
        }
        // There is one REST client for the process, and configuring it points it at this world's
        // service. Two worlds must therefore not be in use at once; the tests create a new one for
        // each row, after the last has gone.
        auth = AuthRestClient::instance();
        auth->configure(QStringLiteral("localhost"), service->port(), QStringLiteral("secret"), false);
        // Not owned: the REST client is the process-wide one.
        Security::setRevocationListSource(
            std::shared_ptr<RevocationListSource>(static_cast<RevocationListSource*>(auth), [](RevocationListSource*) {}));

        folder = HX::systemPath(QStringLiteral("/private/var/Halvex"));
        // The path is the same for every world, so what an earlier row or test enrolled has to be
        // removed first.
        QDir(folder).removeRecursively();
        device = std::make_unique<EnrollingSecurity>(folder, auth);
    }

    // Replaces the whole file: a setting from an earlier call that is not repeated is gone.
    bool settings(const QJsonObject& values) const
    {
        return writeJson(service->stateDir() + QStringLiteral("/settings.json"), values);
    }
    // Each key is a method and a path, such as "POST /auth/client/certificate_renewal", and its
    // value the answer to give instead. As with the settings, each call replaces all earlier
    // overrides.
    bool overrides(const QJsonObject& values) const
    {
        return writeJson(service->stateDir() + QStringLiteral("/overrides.json"), values);
    }

    // Reads the file anew on each call, oldest request first, so last() is the latest exchange.
    // The newline at the end leaves an empty piece after the split, which is skipped.
    QList<Logged> log() const
    {
        QList<Logged> entries;
        for (const QByteArray& line : hxtest::fileContents(service->stateDir() + QStringLiteral("/requests.log")).split('\n')) {
            if (line.isEmpty())
                continue;
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            entries << Logged{o.value("method").toString(), o.value("path").toString(),
                              o.value("body").toString().toUtf8(), o.value("content_type").toString(),
                              o.value("client_cn").toString(), o.value("status").toInt()};
        }
        return entries;
    }
    // Joins method, path and status, as in "GET /auth/ca_for_clients 200", so that a test can
    // compare a whole sequence of exchanges in one go.
    QStringList answered() const
    {
        QStringList lines;
        for (const Logged& e : log())
            lines << QStringLiteral("%1 %2 %3").arg(e.method, e.path).arg(e.status);
        return lines;
    }
    // Counts requests whatever their answer, failed ones too.
    int count(const QString& method, const QString& path) const
    {
        int n = 0;
        for (const Logged& e : log())
            n += e.method == method && e.path == path;
        return n;
    }

    // A certificate from the same CA for the same name, but for another key.
    hxtest::IssuedCertificate foreignCertificate()
    {
        hxtest::CertRequest request;
        request.commonName = kName;
        request.dnsNames = {kName};
        // Name, CA and usage all fit the device, so a refusal of this certificate can be put down
        // to its key.
        request.usage = hxtest::CertUsage::Client;
        return clients.issue(request);
    }

    // Connects to the verifier with the identity's settings, as a server connection copies
    // them; true when the verifier answered.
    bool connectsTo(int port, bool withIdentity)
    {
        // A copy, so that the judge and the removal of the identity below leave the device's own
        // settings alone.
        HX::ClientSecurityContext context = *device->securityContext();
        // Certificate errors are left standing, so a verifier that fails the check is not accepted
        // just to make the test pass.
        context.setJudge([](HX::SslSocket* socket, const QList<QSslError>& errors) {
            if (errors.isEmpty())
                socket->ignoreSslErrors();
        });
        // The chain and the key go together; the connection is then made as by a device without an
        // identity.
        if (!withIdentity) {
            context.configuration().setLocalCertificateChain({});
            context.configuration().setPrivateKey(QSslKey());
        }
        HX::SslSocketHandle socket =
            HX::SocketMan::getSocket(QStringLiteral("localhost"), port, context, HX::SslSocketModeDefault, true, nullptr);
        if (!socket)
            return false;
        // TLS 1.3 reports a refused client certificate only on the first read.
        socket->write("ping\n");
        socket->waitForReadyRead(5000);
        // Any byte counts as an answer. Nothing within the 5 s wait means that the verifier turned
        // the client away.
        const bool answered = socket->bytesAvailable() > 0;
        socket->abort();
        return answered;
    }

    hxtest::CertFactory clients;
    hxtest::CertFactory servers;
    hxtest::IssuedCertificate clientsCa, serverCa, serverCert;
    // Members are destroyed in reverse order, so the device goes before the service it talks to.
    std::unique_ptr<hxtest::Peer> service;
    // Borrowed from the process-wide instance, and null until the service has started.
    AuthRestClient* auth = nullptr;
    QString folder;
    std::unique_ptr<EnrollingSecurity> device;
    QString error;
};

class Enrolment : public ::testing::Test {
protected:
    void SetUp() override { HX::SocketMan::QAsetUsesSocketsInTests(true); }
    // Zero returns to the real clock. This also runs after a failed assertion, so a shifted clock
    // does not reach the next test.
    void TearDown() override { setUnitTestCurrentTime(0); }
};

// The pair on disk, the pair installed for outgoing connections and the server identity agree.
void expectInstalled(EnrollingSecurity& device, const hxtest::IssuedCertificate& clientsCa)
{
    const CertAndPKey onDisk = device.getCertificate();
    // A failed ASSERT leaves this helper but not the test that called it; the caller goes on with
    // its next line.
    ASSERT_FALSE(onDisk.certificate().isNull());
    EXPECT_TRUE(onDisk.checkEllipticCurvePublicPrivateKeyPair());
    EXPECT_TRUE(CertAndPKey::checkSignature(onDisk.certificate().toPem(), clientsCa.certificate()));
    const QSslConfiguration& tls = device.securityContext()->configuration();
    EXPECT_EQ(tls.localCertificateChain(), QList<QSslCertificate>{onDisk.certificate()});
    EXPECT_EQ(tls.privateKey().toDer(), onDisk.key().toDer());
    // The server identity is kept by the socket class and not by the device, so installing a pair
    // has to update it as well.
    EXPECT_EQ(HX::SslSocket::sslServerCertChain(), QList<QSslCertificate>{onDisk.certificate()});
    EXPECT_EQ(hxtest::fileMode(device.privateKeyPath()), 0600u);
    EXPECT_EQ(hxtest::fileMode(device.certificatePath()), 0644u);
}

TEST_F(Enrolment, FromAnEmptyFolderToAClientIdentityTheVerifierAccepts)
{
    struct Row {
        const char* name;
        bool imaging;
        QString requestPath;
    };
    const Row rows[] = {
        {"enrollment request", false, QStringLiteral("/auth/client/enrollment_request")},
        {"signing request under the common name", true, QStringLiteral("/auth/client/certificate_signing_request/device-1")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        World world;
        ASSERT_TRUE(world.error.isEmpty()) << world.error.toStdString();
        ASSERT_TRUE(QDir(world.folder).isEmpty());
        world.device->imaging = row.imaging;

        // The device lives on this thread, so the whole exchange is over when emit returns and the
        // results can be checked right away.
        emit world.device->signalCheckCertificate();

        EXPECT_EQ(world.device->fallbacks, 0);
        EXPECT_EQ(world.device->requests, 1);
        EXPECT_EQ(world.device->retries, 0);
        // The list is exact and in order: the CA, then its revocation list, then the request. With
        // an empty folder the device goes straight to the request; a fetch of an existing
        // certificate would appear here as a further line.
        EXPECT_EQ(world.answered(), (QStringList{QStringLiteral("GET /auth/ca_for_clients 200"),
                                                 QStringLiteral("GET /crl/ca_for_clients.crl 200"),
                                                 QStringLiteral("POST %1 200").arg(row.requestPath)}));
        // The CA cache holds exactly what the service sent.
        EXPECT_EQ(hxtest::fileContents(world.device->caForClientsPath()), world.clientsCa.certificatePem);
        EXPECT_EQ(Security::caForClientsCerts(), QList<QSslCertificate>{world.clientsCa.certificate()});
        // The key was owner-only on disk before the request left.
        EXPECT_EQ(world.device->keyModesAtSend, QList<unsigned>{0600u});
        const QJsonObject sent = QJsonDocument::fromJson(world.log().last().body).object();
        EXPECT_TRUE(sent.value("csr").toString().startsWith(QStringLiteral("-----BEGIN CERTIFICATE REQUEST-----")));
        EXPECT_EQ(sent.value("device_id").toString(), kName);
        EXPECT_EQ(sent.value("computer_name").toString(), QStringLiteral("Lab Mac"));
        EXPECT_EQ(sent.value("platform").toString().size(), 1);
        expectInstalled(*world.device, world.clientsCa);
        EXPECT_EQ(world.device->getCertificate().certificate().subjectInfo(QSslCertificate::CommonName),
                  QStringList{kName});

        // With -Verify the server insists on a client certificate from the given CA. The second
        // connection below, without the identity, shows that it was the certificate that made the
        // first one succeed.
        hxtest::Peer verifier(QStringLiteral("openssl-s-server"),
                              {world.serverCert.certificatePath, world.serverCert.keyPath, QStringLiteral("-Verify"),
                               QStringLiteral("1"), QStringLiteral("-CAfile"), world.clientsCa.certificatePath});
        ASSERT_TRUE(verifier.started()) << verifier.error().toStdString();
        EXPECT_TRUE(world.connectsTo(verifier.port(), true));
        EXPECT_FALSE(world.connectsTo(verifier.port(), false));

        // A second check needs nothing from the service but the revocation list is in force.
        const int before = world.log().size();
        EXPECT_TRUE(world.device->check());
        EXPECT_EQ(world.log().size(), before);
    }
}

TEST_F(Enrolment, WaitingRequestIsFetchedOnTheRetryAfterItsAcceptance)
{
    struct Row {
        const char* name;
        bool keyAware;
        QStringList waitingFetch; // the exchanges of one check while the request waits
    };
    const QString post = QStringLiteral("POST /auth/client/certificate/device-1");
    const QString get = QStringLiteral("GET /auth/client/certificate/device-1");
    const Row rows[] = {
        {"key-aware fetch", true, {post + QStringLiteral(" 404")}},
        {"server without the key-aware fetch", false, {post + QStringLiteral(" 405"), get + QStringLiteral(" 404")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        World world;
        ASSERT_TRUE(world.error.isEmpty()) << world.error.toStdString();
        // With manual acceptance the service keeps the request waiting instead of answering with a
        // certificate. Without key_aware it answers 405 to the POST fetch, and the device then
        // falls back to a plain GET.
        ASSERT_TRUE(world.settings({{"manual_acceptance", true}, {"key_aware", row.keyAware}}));
        world.device->retryMs = 20;

        emit world.device->signalCheckCertificate();
        EXPECT_EQ(world.device->requests, 1);
        // There is no certificate yet, so the device falls back to having no identity while it
        // waits.
        EXPECT_EQ(world.device->fallbacks, 1);
        EXPECT_FALSE(QFile::exists(world.device->certificatePath()));
        // Two retries answered "not accepted yet", then the administrator accepts.
        ASSERT_TRUE(QTest::qWaitFor([&] { return world.device->retries >= 3; }, 20000));
        // Skips the three exchanges of the enrolment itself (CA, revocation list, request). What
        // follows is one check: a single 404 with the key-aware fetch, or 405 and then 404 without
        // it.
        const QStringList waiting = world.answered().mid(3, row.waitingFetch.size());
        EXPECT_EQ(waiting, row.waitingFetch);
        const NetworkReply accepted = world.auth->blockingAcceptCertificateSigningRequest({kName});
        ASSERT_TRUE(accepted.errorString.isEmpty()) << accepted.errorMessage().toStdString();

        // Waits for the installed configuration, which the fallback had emptied, rather than for
        // the file to appear.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !world.device->securityContext()->configuration().localCertificate().isNull(); }, 20000));
        expectInstalled(*world.device, world.clientsCa);
        EXPECT_EQ(world.device->requests, 1); // the waiting request was never sent again
        // Just the key-aware fetch names the key it wants a certificate for, by the SHA-256 of the
        // public key. It must be that of the private key on disk.
        if (row.keyAware) {
            const Logged last = world.log().last();
            EXPECT_EQ(last.status, 200);
            const QJsonObject asked = QJsonDocument::fromJson(last.body).object();
            EXPECT_EQ(asked.value("public_key_sha256").toString().toLatin1(),
                      HX::publicKeySha256(IF::readPrivateKey(world.device->privateKeyPath())));
        }
    }
}

TEST_F(Enrolment, KeyThatDoesNotMatchTheServerCertificate)
{
    // The device lost its certificate and has another key: the service's certificate is for
    // the old key, so a new request is sent and its certificate installed.
    World world;
    ASSERT_TRUE(world.error.isEmpty()) << world.error.toStdString();
    ASSERT_TRUE(world.device->check());
    const QByteArray firstKey = hxtest::fileContents(world.device->privateKeyPath());
    QFile::remove(world.device->certificatePath());
    ASSERT_TRUE(IF::writePrivateKey(world.device->privateKeyPath(), HX::generatePrivateECKey()));

    EXPECT_FALSE(world.device->check()); // this check only sends the request
    // After the three exchanges of the first enrolment, the fetch gets 409 because the certificate
    // on the service belongs to the old key. The device answers that with a new request for its
    // present key.
    EXPECT_EQ(world.answered().mid(3, 2), (QStringList{QStringLiteral("POST /auth/client/certificate/device-1 409"),
                                                       QStringLiteral("POST /auth/client/enrollment_request 200")}));
    EXPECT_EQ(world.device->requests, 2);
    expectInstalled(*world.device, world.clientsCa);
    EXPECT_NE(hxtest::fileContents(world.device->privateKeyPath()), firstKey);

    // A request made with yet another key waits on the service: this key's check waits too.
    ASSERT_TRUE(world.settings({{"manual_acceptance", true}}));
    // Without its key the certificate is of no use, so this check makes a new key and sends a
    // third request, which now waits for acceptance.
    QFile::remove(world.device->privateKeyPath());
    EXPECT_FALSE(world.device->check());
    ASSERT_EQ(world.device->requests, 3);
    // The pair is changed once more, so the waiting request belongs to a key the device no longer
    // has.
    QFile::remove(world.device->certificatePath());
    ASSERT_TRUE(IF::writePrivateKey(world.device->privateKeyPath(), HX::generatePrivateECKey()));
    const int retries = world.device->retries;
    EXPECT_FALSE(world.device->check());
    EXPECT_EQ(world.answered().last(), QStringLiteral("POST /auth/client/certificate/device-1 409"));
    // The answer is again 409, but this time a request is pending. The device does not send
    // another and only schedules a retry.
    EXPECT_EQ(world.device->requests, 3);
    EXPECT_EQ(world.device->retries, retries + 1);
}

TEST_F(Enrolment, CertificateNearExpiryIsRenewedAndThePairReplacedWhole)
{
    World world;
    ASSERT_TRUE(world.error.isEmpty()) << world.error.toStdString();
    ASSERT_TRUE(world.device->check());
    const QByteArray oldCertificate = hxtest::fileContents(world.device->certificatePath());
    const QByteArray key = hxtest::fileContents(world.device->privateKeyPath());
    // Opened before the renewal, so that this handle stays on the old file whatever happens to the
    // name.
    QFile reader(world.device->certificatePath());
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));

    // Seven months on, the year-long certificate has five left; the service renews for two years.
    ASSERT_TRUE(world.settings({{"renewal_days", 730}}));
    // 365 days less 212 leaves 153, which is within the six months that count as near expiry. The
    // renewed certificate is given 730 days so that it stays out of that range: even counted from
    // the real clock, 518 of them remain at the shifted one.
    setUnitTestCurrentTime(QDateTime::currentSecsSinceEpoch() + 212 * 86400);
    emit world.device->signalCheckCertificate();

    EXPECT_EQ(world.device->fallbacks, 0);
    EXPECT_EQ(world.count(QStringLiteral("POST"), QStringLiteral("/auth/client/certificate_renewal")), 1);
    // The renewal is the last entry, so nothing was sent after it, neither a fetch nor a new
    // request.
    const Logged renewal = world.log().last();
    EXPECT_EQ(renewal.path, QStringLiteral("/auth/client/certificate_renewal"));
    EXPECT_EQ(renewal.clientCn, kName); // sent under the certificate it renews
    // The key is kept, so there is no public key to send.
    EXPECT_TRUE(renewal.body.isEmpty());
    EXPECT_EQ(renewal.contentType, QStringLiteral("application/json"));
    EXPECT_EQ(renewal.status, 200);

    const QByteArray renewed = hxtest::fileContents(world.device->certificatePath());
    EXPECT_NE(renewed, oldCertificate);
    EXPECT_GT(IF::readCertificate(world.device->certificatePath()).expiryDate(),
              QSslCertificate(oldCertificate).expiryDate());
    EXPECT_EQ(hxtest::fileContents(world.device->privateKeyPath()), key);
    expectInstalled(*world.device, world.clientsCa);
    // The old file was replaced, not rewritten in place: a reader of it still sees it whole.
    EXPECT_EQ(reader.readAll(), oldCertificate);
    // The listing includes hidden files and is sorted by name, so a temporary file left behind by
    // the replacement would make it differ.
    EXPECT_EQ(QDir(world.folder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("ca_for_clients.crt"), QStringLiteral("client.crt"),
                           QStringLiteral("client.key")}));
}

TEST_F(Enrolment, CertificateLackingAPropertyIsRenewedByTheService)
{
    // Each row starts from a valid pair that lacks one property the device asks for. `newKey`
    // tells whether the renewal has to bring a new key pair or can keep the old one.
    struct Row {
        const char* name;
        hxtest::KeyKind keyKind;
        QStringList dnsNames;
        bool newKey;
    };
    const Row rows[] = {
        {"key on another curve: renewed for a new key pair", hxtest::KeyKind::Ec384, {kName}, true},
        {"no alternative names: renewed for the same key", hxtest::KeyKind::Ec256, {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        World world;
        ASSERT_TRUE(world.error.isEmpty()) << world.error.toStdString();
        hxtest::CertRequest request;
        request.commonName = kName;
        request.dnsNames = row.dnsNames;
        request.usage = hxtest::CertUsage::Client;
        request.keyKind = row.keyKind;
        // Issued by the CA directly and not through the service, which lets the test choose the
        // curve and the names.
        const hxtest::IssuedCertificate old = world.clients.issue(request);
        ASSERT_FALSE(old.isNull()) << world.clients.error().toStdString();
        ASSERT_TRUE(IF::writeFileAtomically(world.device->privateKeyPath(), old.keyPem, 0600));
        ASSERT_TRUE(IF::writeCertificate(world.device->certificatePath(), old.certificatePem));

        emit world.device->signalCheckCertificate();

        EXPECT_EQ(world.device->fallbacks, 0);
        // The certificate is still good enough to identify the device, so it is renewed and no new
        // enrolment is sent.
        EXPECT_EQ(world.device->requests, 0);
        const Logged renewal = world.log().last();
        ASSERT_EQ(renewal.path, QStringLiteral("/auth/client/certificate_renewal"));
        EXPECT_EQ(renewal.status, 200);
        EXPECT_EQ(renewal.clientCn, kName);
        expectInstalled(*world.device, world.clientsCa);
        const CertAndPKey now = world.device->getCertificate();
        EXPECT_TRUE(now.hasExpectedCurve());
        EXPECT_TRUE(Security::isCompliantWithNATS(now.certificate()));
        // The key file changes exactly when the curve was wrong; missing names can be put right in
        // a certificate for the same key.
        EXPECT_EQ(hxtest::fileContents(world.device->privateKeyPath()) != old.keyPem, row.newKey);
        // For a new key the body carries its public half, compared with the key now installed: the
        // key that was sent must be the one that ends up on disk.
        const QString sentKey = QJsonDocument::fromJson(renewal.body).object().value("public_key").toString();
        if (row.newKey)
            EXPECT_EQ(sentKey.toLatin1(), HX::publicKeyFromPrivateKey(now.key()).toPem());
        else
            EXPECT_TRUE(renewal.body.isEmpty());
    }
}

TEST_F(Enrolment, RenewalAnswerForAnotherKeyNeverReplacesThePair)
{
    World world;
    ASSERT_TRUE(world.error.isEmpty()) << world.error.toStdString();
    ASSERT_TRUE(world.device->check());
    const QByteArray certificate = hxtest::fileContents(world.device->certificatePath());
    const QByteArray key = hxtest::fileContents(world.device->privateKeyPath());
    const hxtest::IssuedCertificate foreign = world.foreignCertificate();
    ASSERT_FALSE(foreign.isNull()) << world.clients.error().toStdString();
    const QString pem = QString::fromLatin1(foreign.certificatePem);
    const QJsonObject failed{{"status", 500}, {"body", QJsonObject{{"detail", "down"}}}};
    // The content type claims PEM whatever the body is, so in the row with HTML the device has to
    // judge the content itself.
    auto served = [&](const QString& body) {
        return QJsonObject{{"status", 200}, {"body", body}, {"content_type", "application/x-pem-file"}};
    };
    struct Row {
        const char* name;
        QJsonObject overrides;
    };
    // In the first two rows the renewal itself answers 200 with something unusable. In the third
    // it fails with 500, which makes the device fetch its certificate instead, and that answer is
    // the foreign one.
    const Row rows[] = {
        {"renewal answers a certificate for another key",
         {{"POST /auth/client/certificate_renewal", served(pem)}}},
        {"renewal answers no certificate", {{"POST /auth/client/certificate_renewal", served("<html>oops</html>")}}},
        {"renewal fails and the fetch answers a certificate for another key",
         {{"POST /auth/client/certificate_renewal", failed}, {"POST /auth/client/certificate/device-1", served(pem)}}},
    };
    // Brings the first certificate near expiry, so each check tries a renewal. The rows leave the
    // pair as it was, and so each starts from the same state.
    setUnitTestCurrentTime(QDateTime::currentSecsSinceEpoch() + 212 * 86400);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(world.overrides(row.overrides));
        // The log runs on through the rows, so each one compares with the count before its own
        // check.
        const int renewals = world.count(QStringLiteral("POST"), QStringLiteral("/auth/client/certificate_renewal"));
        // The check fails although the old pair is still in place and has not expired.
        EXPECT_FALSE(world.device->check());
        EXPECT_EQ(world.count(QStringLiteral("POST"), QStringLiteral("/auth/client/certificate_renewal")), renewals + 1);
        EXPECT_EQ(hxtest::fileContents(world.device->certificatePath()), certificate);
        EXPECT_EQ(hxtest::fileContents(world.device->privateKeyPath()), key);
        // The one request is that of the first enrolment: a renewal that goes wrong does not turn
        // into a new one.
        EXPECT_EQ(world.device->requests, 1);
    }
}

TEST_F(Enrolment, ServiceIssuingShortLivedCertificatesIsAskedForOneRenewal)
{
    // Every certificate this service issues expires within six months, so each renewed one is
    // itself "near expiry": the renewal must not renew what it has just received.
    World world;
    ASSERT_TRUE(world.error.isEmpty()) << world.error.toStdString();
    // Both the first certificate and the renewed ones last 90 days. The limit of five renewals is
    // there to bound the exchange should the device keep renewing.
    ASSERT_TRUE(world.settings({{"days", 90}, {"renewal_days", 90}, {"max_renewals", 5}}));

    emit world.device->signalCheckCertificate();

    EXPECT_EQ(world.device->fallbacks, 0);
    // The enrolled certificate is renewed once, and the result is installed although it too is
    // near expiry.
    EXPECT_EQ(world.count(QStringLiteral("POST"), QStringLiteral("/auth/client/certificate_renewal")), 1);
    expectInstalled(*world.device, world.clientsCa);
}

TEST_F(Enrolment, CertificateThatIsUnusableOnArrivalIsRequestedAgainOnlyOnTheNextCheck)
{
    // Each request brings a certificate this device cannot use; asking again from inside the
    // check of that certificate would go on as long as the service answers.
    struct Row {
        const char* name;
        qint64 clockAheadDays;
        QString commonName;
    };
    // In the first row a certificate valid for a year has already expired by the device's clock.
    // In the second it is issued for "device-1" while the device goes by "device-1.lab".
    const Row rows[] = {
        {"the device clock is two years ahead", 730, kName},
        {"the service issues under the device id, not this name", 0, QStringLiteral("device-1.lab")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        World world;
        ASSERT_TRUE(world.error.isEmpty()) << world.error.toStdString();
        // Bounds the exchange should the device keep asking from inside its own check.
        ASSERT_TRUE(world.settings({{"max_issued", 5}}));
        world.device->commonName = row.commonName;
        // The zero matters for the second row: the clock is still two years ahead from the first,
        // since TearDown runs only after the whole test.
        setUnitTestCurrentTime(row.clockAheadDays ? QDateTime::currentSecsSinceEpoch() + row.clockAheadDays * 86400 : 0);

        emit world.device->signalCheckCertificate();

        EXPECT_EQ(world.device->fallbacks, 1);
        EXPECT_EQ(world.device->requests, 1);
        // The next try is left to the timer, which here is just counted and not started.
        EXPECT_EQ(world.device->retries, 1);
        // A certificate the device cannot use must not stay installed for outgoing connections.
        EXPECT_TRUE(world.device->securityContext()->configuration().localCertificate().isNull());
        // The key stays: the next check fetches for it or requests again.
        EXPECT_EQ(hxtest::fileMode(world.device->privateKeyPath()), 0600u);
    }
}

} // namespace
