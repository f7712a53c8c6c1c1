// The device identity's certificate check against a table-driven authentication service and
// certificates from the openssl command: every answer to the certificate fetch, the answers
// to a signing request, renewal ahead of expiry, a revoked serial, and renewal replies that
// must not replace the working key and certificate.
#include "core/transport/Security.h"
#include "support/TestFiles.h"

#include "core/foundation/ProcessFlags.h"
#include "core/transport/AuthServiceCalls.h"
#include "core/transport/IdentityFiles.h"
#include "model/HXIClient.h"

#include "support/CertFactory.h"
#include "support/FakeRevocationListSource.h"
#include "support/LogFile.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <openssl/err.h>

#include <functional>
#include <thread>
#include <sys/stat.h>

namespace {

namespace IF = HX::IdentityFiles;

// A successful reply: the status stays at its default. The body is not parsed into json, so a test
// has to fill whichever of the two the code under test reads.
NetworkReply ok(const QByteArray& body, const QVariantMap& json = {})
{
    NetworkReply r;
    r.body = body;
    r.json = json;
    return r;
}

// A failed reply. Positive values are HTTP statuses; the tests pass -3 for a failure of the
// transport, where no HTTP answer came back.
NetworkReply fail(qint32 status, const QVariantMap& json = {})
{
    NetworkReply r;
    r.status = status;
    r.errorString = QStringLiteral("HTTP error %1").arg(status);
    r.errorDetail = QStringLiteral("detail");
    r.json = json;
    return r;
}

// Stands in for the authentication service: each request is noted in calls before it is answered,
// so a test can check both what was asked and in which order. A request whose answer function is
// not set gets a 500, which is what nullptr means in the case tables.
class FakeAuth : public AuthServiceCalls {
public:
    QString host() const override { return hostName; }
    NetworkReply blockingGetCAForClientsCertificate() override
    {
        calls << QStringLiteral("ca");
        return ca ? ca() : fail(500);
    }
    NetworkReply blockingGetCertificate(const QString& cn) override
    {
        calls << QStringLiteral("plain ") + cn;
        return plain ? plain() : fail(500);
    }
    NetworkReply blockingFetchMatchingCertificate(const QString& cn, const QByteArray& hash) override
    {
        calls << QStringLiteral("matching ") + cn;
        lastHash = hash;
        return matching ? matching() : fail(500);
    }
    NetworkReply blockingRenewCertificate(const CertAndPKey&, const QSslKey& publicKey) override
    {
        // The key tells the two kinds of renewal apart: a null one asks for a certificate for the
        // key already in use, any other for a certificate for a new key pair.
        calls << (publicKey.isNull() ? QStringLiteral("renew") : QStringLiteral("renew with key"));
        return renew ? renew(publicKey) : fail(500);
    }

    QString hostName = QStringLiteral("auth.test");
    std::function<NetworkReply()> ca, plain, matching;
    std::function<NetworkReply(const QSslKey&)> renew;
    QStringList calls;
    QByteArray lastHash;
};

// The real check with its outward steps replaced by counters: a signing request, a later retry and
// the fallback are counted instead of carried out, so each test sees which way the check ended.
// Storing is recorded and then done for real.
class TestSecurity : public Security {
public:
    using Security::Security;
    int csr = 0;
    int retries = 0;
    int fallbacks = 0;
    QList<QByteArray> stored; // what went through the storing hook

    bool check() { return checkCertificateImpl(); }
    // Records first and then stores, so stored also holds a certificate whose writing fails.
    bool writeCertificateOnDiskAndUpdate(const QByteArray& pem) override
    {
        stored.append(pem);
        return Security::writeCertificateOnDiskAndUpdate(pem);
    }

protected:
    void fallbackToUntrusted() override { ++fallbacks; }
    // Goes straight to the fetch, and a check nested inside a renewal comes through here too.
    bool checkCertificateImpl() override { return fetchCertificateFromMDM(); }
    // Returns false, so a check that ends in a signing request reports failure; no key is made and
    // nothing is sent.
    bool sendCertificateSigningRequest() override
    {
        ++csr;
        return false;
    }
    // No timer is started, so a retry never runs by itself and the count is the number of times
    // one was asked for.
    void retryLaterCheckCertificate() override { ++retries; }
    // The same name as in the certificates from issue() and in the recorded calls, such as
    // \"matching device-1\".
    QString getCommonName() const override { return QStringLiteral("device-1"); }
};

class SecurityCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        factory = std::make_unique<hxtest::CertFactory>(hxtest::tempPath(QStringLiteral("pki")));
        ca = factory->createCa(QStringLiteral("Clients CA"));
        ASSERT_FALSE(ca.isNull()) << factory->error().toStdString();
        source = std::make_shared<hxtest::FakeRevocationListSource>();
        source->serve(source->defaultUrl(), factory->crl());
        // The source is static state of Security, shared by its instances, so each test puts its
        // own in place, with a list from its own CA, before the identity is built.
        Security::setRevocationListSource(source);
        folder = hxtest::tempPath(QStringLiteral("data"));
        identity = std::make_unique<TestSecurity>(folder, QStringLiteral("client.key"), QStringLiteral("client.crt"));
        // The identity is given the address of auth. Members are destroyed in reverse order, so
        // auth has to stay declared before identity to outlive it.
        identity->setAuthService(&auth);
        // With the CA cached on disk the check does not ask the service for it. Tests about the
        // download remove or damage this file first.
        ASSERT_TRUE(IF::writeCertificate(identity->caForClientsPath(), ca.certificatePem));
    }

    // Issues a client certificate from the clients' CA. Without a key path it gets a new key; with
    // one it is made for that existing key, which is how a renewal for the same key is imitated.
    // An empty dns list leaves the alternative names out.
    hxtest::IssuedCertificate issue(const QDateTime& notAfter = {}, hxtest::KeyKind kind = hxtest::KeyKind::Ec256,
                                    const QString& keyPath = {}, const QStringList& dns = {QStringLiteral("device-1")})
    {
        hxtest::CertRequest request;
        request.commonName = QStringLiteral("device-1");
        request.dnsNames = dns;
        request.usage = hxtest::CertUsage::Client;
        request.notAfter = notAfter;
        request.keyKind = kind;
        request.existingKeyPath = keyPath;
        auto issued = factory->issue(request);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_FALSE(issued.isNull()) << factory->error().toStdString();
        return issued;
    }

    // A certificate for the device's key from a CA that does not issue client certificates.
    hxtest::IssuedCertificate issueByAnotherCa(const QString& keyPath, const QDateTime& notAfter = {})
    {
        hxtest::CertFactory other(hxtest::tempPath(QStringLiteral("other-pki")));
        EXPECT_FALSE(other.createCa(QStringLiteral("Another CA")).isNull());
        hxtest::CertRequest request;
        request.commonName = QStringLiteral("device-1");
        request.dnsNames = {QStringLiteral("device-1")};
        request.usage = hxtest::CertUsage::Client;
        request.notAfter = notAfter;
        // The device's own key is used, so the certificate matches the key on disk and the issuer
        // is the only reason left to refuse it.
        request.existingKeyPath = keyPath;
        auto issued = other.issue(request);
        EXPECT_FALSE(issued.isNull()) << other.error().toStdString();
        return issued;
    }

    // With withCertificate false only the key is written and a certificate already on disk is left
    // alone, so a caller that needs none has to remove it.
    void install(const hxtest::IssuedCertificate& c, bool withCertificate = true)
    {
        ASSERT_TRUE(IF::writeFileAtomically(identity->privateKeyPath(), c.keyPem, 0600));
        if (withCertificate) {
            ASSERT_TRUE(IF::writeCertificate(identity->certificatePath(), c.certificatePem));
        }
    }

    std::unique_ptr<hxtest::CertFactory> factory;
    hxtest::IssuedCertificate ca;
    std::shared_ptr<hxtest::FakeRevocationListSource> source;
    QString folder;
    FakeAuth auth;
    std::unique_ptr<TestSecurity> identity;
};

TEST_F(SecurityCheck, NoKeyAsksForASigningRequestAtOnce)
{
    // No certificate can be fetched or renewed without a key, so the check goes to the signing
    // request without asking the service anything.
    EXPECT_FALSE(identity->check());
    EXPECT_EQ(identity->csr, 1);
    EXPECT_TRUE(auth.calls.isEmpty()); // the cached CA was used
}

TEST_F(SecurityCheck, FetchAnswersForAKeyWithoutCertificate)
{
    const auto issued = issue();
    struct Case {
        const char* name;
        std::function<NetworkReply()> matching;
        std::function<NetworkReply()> plain;
        bool result;
        int csr;
        int retries;
        QStringList calls;
    };
    // Each case ends in one of three ways: a certificate is stored, a signing request is made, or
    // a retry is scheduled. A 409 depends on csr_pending: true means wait and retry, while false
    // or a missing value means request. Only 405 and 501 lead on to the plain fetch, whose own
    // answer then decides, as the 404 after the 501 does.
    const QStringList matchingOnly{QStringLiteral("matching device-1")};
    const QStringList bothFetches{QStringLiteral("matching device-1"), QStringLiteral("plain device-1")};
    const QList<Case> cases = {
        {"success", [&] { return ok(issued.certificatePem); }, nullptr, true, 0, 0, matchingOnly},
        {"409 pending", [] { return fail(409, {{"csr_pending", true}}); }, nullptr, false, 0, 1, matchingOnly},
        {"409 not pending", [] { return fail(409, {{"csr_pending", false}}); }, nullptr, false, 1, 0, matchingOnly},
        {"409 without the key", [] { return fail(409); }, nullptr, false, 1, 0, matchingOnly},
        {"404 request waiting", [] { return fail(404); }, nullptr, false, 0, 1, matchingOnly},
        {"400 nothing on the server", [] { return fail(400); }, nullptr, false, 1, 0, matchingOnly},
        {"other failure", [] { return fail(502); }, nullptr, false, 0, 1, matchingOnly},
        {"transport failure", [] { return fail(-3); }, nullptr, false, 0, 1, matchingOnly},
        {"405 falls back to the older fetch", [] { return fail(405); }, [&] { return ok(issued.certificatePem); },
         true, 0, 0, bothFetches},
        {"501 falls back once, then 404", [] { return fail(501); }, [] { return fail(404); }, false, 0, 1, bothFetches},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        install(issued, false);
        // A successful case leaves its certificate behind and install() does not touch it here;
        // without the removal the next case would find a certificate and take another path.
        QFile::remove(identity->certificatePath());
        identity->csr = identity->retries = 0;
        auth.calls.clear();
        auth.matching = c.matching;
        auth.plain = c.plain;
        EXPECT_EQ(identity->check(), c.result);
        EXPECT_EQ(identity->csr, c.csr);
        EXPECT_EQ(identity->retries, c.retries);
        EXPECT_EQ(auth.calls, c.calls);
        if (c.result) {
            EXPECT_EQ(hxtest::fileContents(identity->certificatePath()), issued.certificatePem);
            EXPECT_EQ(hxtest::fileMode(identity->certificatePath()), 0644u);
            // Writing the file is not enough: the certificate must also be in the TLS
            // configuration the identity hands out.
            EXPECT_EQ(identity->securityContext()->configuration().localCertificate(), issued.certificate());
        } else {
            EXPECT_FALSE(QFileInfo::exists(identity->certificatePath()));
        }
    }
    // Clearing calls does not clear the hash, so this is the one sent with the last case's
    // matching fetch; only its length is checked.
    EXPECT_EQ(auth.lastHash.size(), 64);
}

TEST_F(SecurityCheck, CorruptedCertificateIsRemovedAndFetchedAgain)
{
    const auto issued = issue();
    install(issued, false);
    // The file exists but does not parse. It has to be treated like a missing certificate, which
    // leads to the matching fetch instead of a failed check.
    ASSERT_TRUE(IF::writeCertificate(identity->certificatePath(), "garbage"));
    auth.matching = [&] { return ok(issued.certificatePem); };
    EXPECT_TRUE(identity->check());
    EXPECT_EQ(hxtest::fileContents(identity->certificatePath()), issued.certificatePem);
}

// A damaged cached CA list or certificate reply is refused, and the errors the crypto library
// raised while reading it do not stay behind for the next TLS call of the thread.
TEST_F(SecurityCheck, DamagedCertificateDataLeavesNoCryptoErrorBehind)
{
    // A certificate whose outer length claims more bytes than follow.
    const QByteArray damaged = "-----BEGIN CERTIFICATE-----\nMIIBAAAA\n-----END CERTIFICATE-----\n";
    const auto issued = issue();
    install(issued, false);
    // The error queue belongs to the thread and may hold leftovers from issuing the certificates.
    // It is emptied so that the peeks below see only what the reads here leave behind; peeking
    // does not remove an entry.
    ERR_clear_error();

    ASSERT_TRUE(IF::writeCertificate(identity->caForClientsPath(), damaged));
    auth.ca = [&] { return ok(ca.certificatePem); };
    // One CA comes back although the cache is unreadable: the damaged file is passed over and the
    // service is asked.
    EXPECT_EQ(identity->getCAForClients().size(), 1);
    EXPECT_EQ(ERR_peek_error(), 0u);

    auth.matching = [&] { return ok(damaged); };
    EXPECT_FALSE(identity->check());
    EXPECT_EQ(ERR_peek_error(), 0u);
    // The download above has replaced the damaged cache, so the check that follows reads the CA
    // from disk and the count stays at one over both calls.
    EXPECT_EQ(auth.calls.count(QStringLiteral("ca")), 1) << "the damaged cache is downloaded again once";
}

TEST_F(SecurityCheck, SigningRequestAnswers)
{
    const auto issued = issue();
    // Made for the device's own key, so a test of the key pair alone would accept it; the issuer
    // has to be checked as well.
    const auto foreign = issueByAnotherCa(issued.keyPath);
    struct Case {
        const char* name;
        NetworkReply reply;
        bool result;
        int retries;
        bool keyKept;
    };
    const QList<Case> cases = {
        {"already existed", fail(409, {{"csr_already_existed", true}}), false, 1, true},
        {"400 drops the key", fail(400), false, 0, false},
        {"other failure", fail(500), false, 1, true},
        {"success without certificate", ok("{}", {}), false, 1, true},
        {"success with certificate", ok("", {{"certificate", issued.certificatePem}}), true, 0, true},
        {"success with a certificate another CA signed", ok("", {{"certificate", foreign.certificatePem}}), false, 1,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed for each case because the 400 case deletes the key from disk.
        install(issued, false);
        // The clients' CAs are static state of Security, so they are set again for each case and
        // one case's outcome cannot decide the next.
        Security::setCAForClientsCerts({ca.certificate()}, nullptr);
        identity->retries = 0;
        QSignalSpy done(identity.get(), &Security::enrollmentDone);
        EXPECT_EQ(identity->handleCSRReply(c.reply), c.result);
        EXPECT_EQ(identity->retries, c.retries);
        EXPECT_EQ(QFileInfo::exists(identity->privateKeyPath()), c.keyKept);
        // The signal comes exactly once for each answer, failures included, so whoever waits for
        // the enrollment to end is not left waiting.
        EXPECT_EQ(done.count(), 1);
    }
}

TEST_F(SecurityCheck, ExpiryDecidesBetweenKeepingRenewingAndRequesting)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Seven months left is kept as it is and five months left is renewed, so the limit lies
    // somewhere between the two.
    const auto sevenMonths = issue(now.addMonths(7));
    install(sevenMonths);
    EXPECT_TRUE(identity->check());
    EXPECT_FALSE(auth.calls.contains(QStringLiteral("renew")));

    // Five months left: renewed with the same key.
    const auto fiveMonths = issue(now.addMonths(5));
    install(fiveMonths);
    // The renewed certificate is issued for a copy of the same key, because a reply that does not
    // fit the key on disk would be refused.
    const QString keyCopy = hxtest::tempPath(QStringLiteral("same.key"));
    ASSERT_TRUE(IF::writeFileAtomically(keyCopy, fiveMonths.keyPem, 0600));
    const auto renewed = issue(now.addMonths(12), hxtest::KeyKind::Ec256, keyCopy);
    // Answers only a renewal without a new key; if the check offered one, it would get a 400 and
    // the test would fail.
    auth.renew = [&](const QSslKey& key) { return key.isNull() ? ok(renewed.certificatePem) : fail(400); };
    identity->stored.clear();
    EXPECT_TRUE(identity->check());
    EXPECT_TRUE(auth.calls.contains(QStringLiteral("renew")));
    EXPECT_EQ(hxtest::fileContents(identity->certificatePath()), renewed.certificatePem);
    EXPECT_EQ(hxtest::fileContents(identity->privateKeyPath()), fiveMonths.keyPem);
    // A subclass's storing hook runs for a renewal too, once.
    EXPECT_EQ(identity->stored, QList<QByteArray>{renewed.certificatePem});

    // Already expired: a signing request.
    const auto expired = issue(now.addDays(-1));
    install(expired);
    identity->csr = 0;
    EXPECT_FALSE(identity->check());
    EXPECT_EQ(identity->csr, 1);
}

TEST_F(SecurityCheck, RenewalRepliesForAnotherKeyKeepTheWorkingPair)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Five months left makes each check try a renewal first. When that gives nothing usable the
    // matching fetch is asked, and a nullptr there answers 500.
    const auto working = issue(now.addMonths(5));
    install(working);
    const auto foreign = issue(now.addMonths(12)); // a certificate for another key
    struct Case {
        const char* name;
        std::function<NetworkReply(const QSslKey&)> renew;
        std::function<NetworkReply()> matching;
    };
    const QList<Case> cases = {
        {"renewal answers a certificate for another key", [&](const QSslKey&) { return ok(foreign.certificatePem); }, nullptr},
        {"renewal answers no certificate", [&](const QSslKey&) { return ok("<html>oops</html>"); }, nullptr},
        {"fetch after a failed renewal answers another key", [](const QSslKey&) { return fail(500); },
         [&] { return ok(foreign.certificatePem); }},
        {"fetch answers 409", [](const QSslKey&) { return fail(500); }, [] { return fail(409); }},
        {"fetch after a failed renewal answers the certificate in use", [](const QSslKey&) { return fail(500); },
         [&] { return ok(working.certificatePem); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auth.renew = c.renew;
        auth.matching = c.matching;
        identity->stored.clear();
        // The check reports failure since no new certificate was obtained, although the one in use
        // is still valid. The pair is installed once before the loop, so damage done by one case
        // would also show in the following ones.
        EXPECT_FALSE(identity->check());
        EXPECT_TRUE(identity->stored.isEmpty()) << "nothing new is stored";
        EXPECT_EQ(hxtest::fileContents(identity->privateKeyPath()), working.keyPem);
        EXPECT_EQ(hxtest::fileContents(identity->certificatePath()), working.certificatePem);
    }
}

// A renewal answered with a certificate for the device's own key that another CA issued: it is
// refused, the CA cache is dropped to be fetched again, and the certificate in use stays the
// working one, installed and on disk.
TEST_F(SecurityCheck, RenewedCertificateTheClientsCaDidNotSignIsRefused)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto working = issue(now.addMonths(5));
    install(working);
    // Same key and twelve months to run: the reply differs from an acceptable renewal only in who
    // signed it.
    const auto foreign = issueByAnotherCa(working.keyPath, now.addMonths(12));
    // The control: the same renewal signed by the clients' CA is taken.
    const auto genuine = issue(now.addMonths(12), hxtest::KeyKind::Ec256, working.keyPath);

    auth.renew = [&](const QSslKey&) { return ok(foreign.certificatePem); };
    identity->retries = 0;
    // The result is left aside here; what counts is which certificate is in use and on disk
    // afterwards, and that a later check was asked for.
    identity->check();
    EXPECT_NE(identity->installedIdentity().certificate(), foreign.certificate()) << "the foreign certificate is in use";
    EXPECT_NE(hxtest::fileContents(identity->certificatePath()), foreign.certificatePem);
    EXPECT_EQ(hxtest::fileContents(identity->privateKeyPath()), working.keyPem);
    EXPECT_GE(identity->retries, 1) << "a later check is scheduled";

    // The refusal dropped the CA cache and auth.ca is not set, so a download would get a 500. The
    // file is put back by hand, or the control would fail for want of a CA.
    ASSERT_TRUE(IF::writeCertificate(identity->caForClientsPath(), ca.certificatePem));
    install(working);
    auth.renew = [&](const QSslKey&) { return ok(genuine.certificatePem); };
    EXPECT_TRUE(identity->check());
    EXPECT_EQ(identity->installedIdentity().certificate(), genuine.certificate());
    EXPECT_EQ(hxtest::fileContents(identity->certificatePath()), genuine.certificatePem);
}

TEST_F(SecurityCheck, RevokedSerialLeadsToASigningRequest)
{
    const auto issued = issue();
    install(issued);
    EXPECT_TRUE(identity->check());
    EXPECT_EQ(identity->csr, 0);
    ASSERT_TRUE(factory->revoke(issued.serialHex)) << factory->error().toStdString();
    // The source serves the list it was last given, so a revocation in the factory has to be
    // served again and then read in by the static update before a check can notice it.
    source->serve(source->defaultUrl(), factory->crl());
    // The list refresh (timer or server notice) brings the revocation in.
    Security::updateRevokedSerialNumbersAndCheckCA(nullptr);
    EXPECT_FALSE(identity->check());
    EXPECT_EQ(identity->csr, 1);
}

// Serials longer than 64 bits that agree in their first eight octets: only the revoked one counts.
TEST_F(SecurityCheck, RevocationComparesTheWholeSerial)
{
    // Sixteen hex digits are eight octets, or 64 bits. Ten more octets follow, and the two serials
    // differ only in the last one, 22 against 23, so a comparison cut to 64 bits would take the
    // kept certificate for the revoked one.
    const QByteArray prefix("1122334455667788");
    hxtest::CertRequest request;
    request.commonName = QStringLiteral("device-1");
    request.dnsNames = {QStringLiteral("device-1")};
    request.usage = hxtest::CertUsage::Client;
    request.serialHex = prefix + "99AABBCCDDEEFF001122";
    const auto kept = factory->issue(request);
    request.serialHex = prefix + "99AABBCCDDEEFF001123";
    const auto revoked = factory->issue(request);
    ASSERT_FALSE(kept.isNull() || revoked.isNull()) << factory->error().toStdString();
    ASSERT_TRUE(factory->revoke(revoked.serialHex)) << factory->error().toStdString();
    source->serve(source->defaultUrl(), factory->crl());
    Security::updateRevokedSerialNumbersAndCheckCA(nullptr);

    install(kept);
    EXPECT_TRUE(identity->check());
    EXPECT_EQ(identity->csr, 0);
    install(revoked);
    EXPECT_FALSE(identity->check());
    EXPECT_EQ(identity->csr, 1);
}

// The pauses between the CA downloads end on the shutdown flag instead of being waited out.
TEST_F(SecurityCheck, ShutdownEndsTheCaDownloadRetries)
{
    // Without the cached file the CA has to be downloaded, and with auth.ca not set each attempt
    // fails with a 500, which leads into the pause before a retry.
    ASSERT_TRUE(QFile::remove(identity->caForClientsPath()));
    // The flag is global to the process; one left set would end the retries before the stopper
    // thread has done anything.
    clearShutdownRequestedForTest();
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        setShutdownRequested();
    });
    EXPECT_TRUE(identity->getCAForClients().isEmpty());
    // Joined before the flag is cleared, so the thread cannot set it again afterwards; destroying
    // a thread that was not joined would also end the program.
    stopper.join();
    clearShutdownRequestedForTest();
    // The pause after the first failure is where the flag falls; that the pause itself is cut
    // short is the sleep's own test.
    EXPECT_EQ(auth.calls.count(QStringLiteral("ca")), 1) << "a retry followed the flag";
}

// With no server set (the settings' "no.server.set") there is nobody to ask: the CA is not
// asked for, nothing counts as failed, and the wait is said once, not at every check; a server
// that is set and fails keeps its FATAL lines.
TEST_F(SecurityCheck, WithoutAServerTheCaIsNotAskedForAndTheWaitIsSaidOnce)
{
    ASSERT_TRUE(QFile::remove(identity->caForClientsPath()));
    // The answer a lookup of the placeholder host would give. It stays set for the second half,
    // where the host name alone turns the same failure into one that is logged as FATAL.
    auth.ca = [] {
        NetworkReply r = fail(-3);
        r.errorString = QStringLiteral("Host no.server.set not found");
        return r;
    };
    hxtest::LogFile log(DEBUG);
    auth.hostName = QStringLiteral("no.server.set");
    for (int check = 0; check < 3; ++check)
        EXPECT_FALSE(identity->check());
    // Each of the three checks asks for a later one, though only the first writes the waiting
    // line.
    EXPECT_EQ(identity->retries, 3) << "the check is tried again later";
    EXPECT_EQ(identity->csr, 0);
    EXPECT_FALSE(auth.calls.contains(QStringLiteral("ca"))) << auth.calls.join(' ').toStdString();
    const QStringList waits = log.containing(QStringLiteral("No server is set yet"));
    ASSERT_EQ(waits.size(), 1) << log.messages().join('\n').toStdString();
    EXPECT_TRUE(waits.first().startsWith(QLatin1String("INFO "))) << waits.first().toStdString();
    for (const QString& line : log.messages())
        EXPECT_FALSE(line.startsWith(QLatin1String("FATAL "))) << line.toStdString();

    // A server that is set and does not answer is a failure someone must see.
    auth.hostName = QStringLiteral("auth.test");
    EXPECT_FALSE(identity->check());
    // No CA was asked for before this check, so all three downloads are its own: three attempts
    // with a FATAL line each, then one line that gives up.
    EXPECT_EQ(auth.calls.count(QStringLiteral("ca")), 3);
    EXPECT_EQ(log.containing(QStringLiteral("FATAL Failed to get CA for clients certificate")).size(), 3);
    EXPECT_EQ(log.containing(QStringLiteral("FATAL Maximum retry attempts reached for CA retrieval.")).size(), 1);

    // Unset again: said again.
    auth.hostName = QStringLiteral("no.server.set");
    // Having had a server in between makes the waiting line due again: one from the first three
    // checks and one from this check make two.
    EXPECT_FALSE(identity->check());
    EXPECT_EQ(log.containing(QStringLiteral("No server is set yet")).size(), 2);
}

TEST_F(SecurityCheck, CertificateWithoutAlternativeNamesIsRenewedOnce)
{
    // The empty name list is what triggers the renewal; the validity is the default one, which
    // other tests here see accepted without renewal.
    const auto bare = issue({}, hxtest::KeyKind::Ec256, {}, {});
    install(bare);
    // The renewal gives the same bare kind of certificate: the nested check schedules a retry
    // and the outer one installs what it had.
    const QString keyCopy = hxtest::tempPath(QStringLiteral("bare.key"));
    ASSERT_TRUE(IF::writeFileAtomically(keyCopy, bare.keyPem, 0600));
    const auto stillBare = issue({}, hxtest::KeyKind::Ec256, keyCopy, {});
    auth.renew = [&](const QSslKey&) { return ok(stillBare.certificatePem); };
    EXPECT_TRUE(identity->check());
    // The new certificate is as bare as the old one, so without a limit each renewal would lead to
    // the next. One renewal and one scheduled retry show that the nested check stops there.
    EXPECT_EQ(auth.calls.count(QStringLiteral("renew")), 1);
    EXPECT_EQ(identity->retries, 1);
}

// Issues a certificate for a bare public key, as the service does on a renewal with a new key.
QByteArray issueForPublicKey(hxtest::CertFactory& factory, const hxtest::IssuedCertificate& ca, const QSslKey& publicKey)
{
    const QString pub = factory.folder() + QStringLiteral("/renewal-pub.pem");
    const QString ext = factory.folder() + QStringLiteral("/renewal.ext");
    const QString out = factory.folder() + QStringLiteral("/renewal.crt");
    EXPECT_TRUE(IF::writeFileAtomically(pub, publicKey.toPem(), 0644));
    // The alternative name is needed: without it the result would count as a certificate to be
    // renewed again.
    EXPECT_TRUE(IF::writeFileAtomically(ext, "subjectAltName=DNS:device-1\n", 0644));
    if (!factory.openssl({"x509", "-new", "-force_pubkey", pub, "-subj", "/CN=device-1", "-CA", ca.certificatePath,
                          "-CAkey", ca.keyPath, "-days", "365", "-extfile", ext, "-out", out}))
        return QByteArray();
    return hxtest::fileContents(out);
}

TEST_F(SecurityCheck, KeyOnAnotherCurveIsRenewedWithANewKeyPair)
{
    // The key and certificate fit each other and come from the right CA; only the curve is not the
    // expected one.
    const auto p384 = issue({}, hxtest::KeyKind::Ec384);
    install(p384);
    QSslKey requested;
    auth.renew = [&](const QSslKey& publicKey) {
        requested = publicKey;
        // A renewal for the old key gets a 400, so the check can succeed only by offering a new
        // public key, which is kept for the comparison below.
        return publicKey.isNull() ? fail(400) : ok(issueForPublicKey(*factory, ca, publicKey));
    };
    EXPECT_TRUE(identity->check());
    ASSERT_FALSE(requested.isNull());
    EXPECT_TRUE(auth.calls.contains(QStringLiteral("renew with key")));
    const CertAndPKey now = identity->getCertificate();
    EXPECT_NE(hxtest::fileContents(identity->privateKeyPath()), p384.keyPem);
    EXPECT_TRUE(now.checkEllipticCurvePublicPrivateKeyPair());
    EXPECT_TRUE(now.hasExpectedCurve());
    // The certificate now in force carries the very key that was sent with the renewal; together
    // with the pair check above, this shows that the matching private key was written to disk.
    EXPECT_EQ(now.certificate().publicKey().toDer(), requested.toDer());
    EXPECT_EQ(hxtest::fileMode(identity->privateKeyPath()), 0600u);
    EXPECT_EQ(identity->installedIdentity().certificate(), now.certificate());
    ASSERT_EQ(identity->stored.size(), 1) << "the new pair goes through the storing hook once";
    EXPECT_EQ(QSslCertificate(identity->stored.first()), now.certificate());
}

TEST_F(SecurityCheck, NewKeyRenewalAnsweredForTheOldKeyKeepsTheOldPair)
{
    const auto p384 = issue({}, hxtest::KeyKind::Ec384);
    install(p384);
    const QString keyCopy = hxtest::tempPath(QStringLiteral("old.key"));
    ASSERT_TRUE(IF::writeFileAtomically(keyCopy, p384.keyPem, 0600));
    // The request offers a new key but the reply is for the old one. It would fit the key on disk,
    // so it has to be compared with the key that was sent, and the new key must not replace the
    // old file before the reply is accepted.
    const auto forOldKey = issue({}, hxtest::KeyKind::Ec384, keyCopy);
    auth.renew = [&](const QSslKey&) { return ok(forOldKey.certificatePem); };
    // The renewal is refused, so the certificate in force stays installed.
    EXPECT_TRUE(identity->check());
    EXPECT_EQ(hxtest::fileContents(identity->privateKeyPath()), p384.keyPem);
    EXPECT_EQ(hxtest::fileContents(identity->certificatePath()), p384.certificatePem);
}

TEST_F(SecurityCheck, SigningRequestBodyCarriesTheRecordAndAKeyOnDisk)
{
    const auto issued = issue();
    // A certificate without its key on disk: making the request creates a new key that this
    // certificate cannot fit, and the file has to be gone afterwards.
    ASSERT_TRUE(IF::writeCertificate(identity->certificatePath(), issued.certificatePem));
    HXIClient client;
    client.insert(QStringLiteral("device_id"), QStringLiteral("device-1"));
    client.insert(QStringLiteral("computer_name"), QStringLiteral("Lab Mac"));
    const QVariantMap body = identity->createCertificateSigningRequest(client);
    EXPECT_FALSE(QFileInfo::exists(identity->certificatePath()));
    EXPECT_EQ(body.value(QStringLiteral("device_id")).toString(), QStringLiteral("device-1"));
    EXPECT_EQ(body.value(QStringLiteral("computer_name")).toString(), QStringLiteral("Lab Mac"));
    // The body is the client's record with the request in PEM form and a one-character platform
    // added to it.
    EXPECT_TRUE(body.value(QStringLiteral("csr")).toByteArray().startsWith("-----BEGIN CERTIFICATE REQUEST-----"));
    EXPECT_EQ(body.value(QStringLiteral("platform")).toString().size(), 1);
    EXPECT_EQ(hxtest::fileMode(identity->privateKeyPath()), 0600u);

    // A key that cannot be made on disk: nothing to send.
    TestSecurity homeless(hxtest::tempPath(QStringLiteral("file-not-folder")), QStringLiteral("x/client.key"),
                          QStringLiteral("client.crt"));
    // The empty map is the sign that there is nothing to send; a body without a request in it must
    // not come back.
    EXPECT_TRUE(homeless.createCertificateSigningRequest(client).isEmpty());
}

TEST_F(SecurityCheck, RevocationRefreshSchedulesOneCheck)
{
    QSignalSpy updated(identity.get(), &Security::signalCRLUpdated);
    QSignalSpy checks(identity.get(), &Security::signalCheckCertificate);
    identity->getCRLWithDelayForCertificate(20);
    // The update signal is emitted before the call returns, while the certificate check follows
    // later from the event loop.
    EXPECT_EQ(updated.count(), 1);
    ASSERT_TRUE(checks.wait(5000));
    // Waits on past the first check, so that a second one scheduled by the same refresh would be
    // counted.
    QTest::qWait(100);
    EXPECT_EQ(checks.count(), 1);
    // A negative delay schedules no check, so the count stays at one after the event loop has run.
    identity->getCRLWithDelayForCertificate(-1);
    QTest::qWait(100);
    EXPECT_EQ(checks.count(), 1);
}

} // namespace
