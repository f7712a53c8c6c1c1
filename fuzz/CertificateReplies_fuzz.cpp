// Certificate and key replies of the authentication service, handled by our code before Qt or
// the crypto library judge them: the CA for clients (cached, and checked against the device's
// certificate), fetched and renewed certificates installed beside the private key, the answer
// to a signing request, CA certificates dropped into the trusted folder, chain extension,
// signature and revocation checks and the serial reader. Input: selector, then the key file,
// the certificate file, the CA data and the revocation list (length-prefixed), then the reply.
#include "FuzzSupport.h"

#include "core/foundation/ProcessFlags.h"
#include "core/platform/SystemHelpers.h"
#include "core/transport/AuthServiceCalls.h"
#include "core/transport/CertAndPKey.h"
#include "core/transport/CertificateFunctions.h"
#include "core/transport/CertificateRevocationList.h"
#include "core/transport/DistrustedCaCertificates.h"
#include "core/transport/IdentityFiles.h"
#include "core/transport/RevocationListSource.h"
#include "core/transport/SSLCertificateTrustStore.h"
#include "core/transport/Security.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSslConfiguration>

#include <openssl/err.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <memory>

#include <dlfcn.h>

// The system's CA list is the same for every input, yet the trust store reads it again at each
// update: some three hundred files through Qt and the crypto library, about a second per input
// under the sanitizers, and then a digest and a hash of each. Qt's own reader runs once here,
// and the store gets a few of the system's CAs, which it treats alike, with those of them it
// must drop as distrusted.
QList<QSslCertificate> QSslConfiguration::systemCaCertificates()
{
    using Reader = QList<QSslCertificate> (*)();
    static const QList<QSslCertificate> list = [] {
        const auto read = reinterpret_cast<Reader>(dlsym(RTLD_NEXT, "_ZN17QSslConfiguration20systemCaCertificatesEv"));
        if (!read)
            std::abort();
        const QList<QSslCertificate> all = read();
        const QList<QSslCertificate> trusted = HX::withoutDistrustedCaCertificates(all);
        QList<QSslCertificate> few = trusted.mid(0, 4);
        for (const QSslCertificate& certificate : all) {
            if (!trusted.contains(certificate) && !few.contains(certificate))
                few.append(certificate);
        }
        return few;
    }();
    return list;
}

namespace {

struct Material {
    QByteArray key;
    QByteArray certificate;
    QByteArray ca;
    QByteArray crl;
    QByteArray reply;
    int status = 200;
};

Material g_in;

NetworkReply answer(const QByteArray& body, int status)
{
    NetworkReply reply;
    reply.status = status;
    reply.body = body;
    reply.json = QJsonDocument::fromJson(body).toVariant();
    if (status >= 300)
        reply.errorString = QStringLiteral("HTTP error %1").arg(status);
    return reply;
}

class CannedAuth : public AuthServiceCalls {
public:
    QString host() const override { return QStringLiteral("auth.invalid"); }
    NetworkReply blockingGetCAForClientsCertificate() override { return answer(g_in.ca, 200); }
    NetworkReply blockingGetCertificate(const QString&) override { return answer(g_in.reply, g_in.status); }
    NetworkReply blockingFetchMatchingCertificate(const QString&, const QByteArray&) override
    {
        return answer(g_in.reply, g_in.status);
    }
    NetworkReply blockingRenewCertificate(const CertAndPKey&, const QSslKey&) override
    {
        return answer(g_in.reply, g_in.status);
    }
};

class CannedLists : public RevocationListSource {
public:
    QString authenticationHost() const override { return QStringLiteral("auth.invalid"); }
    int authenticationPort() const override { return 20443; }
    NetworkReply blockingGet(const QNetworkRequest&) override { return answer(g_in.crl, 200); }
};

class Identity : public Security {
public:
    using Security::Security;
    using Security::handleCSRReply;

protected:
    void fallbackToUntrusted() override {}
    bool checkCertificateImpl() override { return fetchCertificateFromMDM(); }
    bool sendCertificateSigningRequest() override { return false; }
    void retryLaterCheckCertificate() override {}
    QString getCommonName() const override { return QStringLiteral("device-1"); }
};

CannedAuth* g_auth = nullptr;
QString g_folder;

// Names the call that left an error behind, with the library's text of it.
void requireEmptyErrorQueueAfter(const std::string& call)
{
    if (const unsigned long code = ERR_peek_error()) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        std::fprintf(stderr, "error left in the queue after %s: %s\n", call.c_str(), text);
        std::abort();
    }
}
#define requireEmptyErrorQueue() requireEmptyErrorQueueAfter(__func__ + std::string(":") + std::to_string(__LINE__))

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void place(const QString& path, const QByteArray& bytes)
{
    QFile::remove(path);
    if (bytes.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort();
}

// One identity for the whole run, as the daemon keeps one: its TLS settings are made once.
Identity* identity(bool withCaCache)
{
    static Identity* id = [] {
        auto* made = new Identity(g_folder, QStringLiteral("client.key"), QStringLiteral("client.crt"));
        made->setAuthService(g_auth);
        return made;
    }();
    place(id->privateKeyPath(), g_in.key);
    place(id->certificatePath(), g_in.certificate);
    place(id->caForClientsPath(), withCaCache ? g_in.ca : QByteArray());
    return id;
}

void caForClients()
{
    auto id = identity(false);
    const QList<QSslCertificate> list = id->getCAForClients();
    requireEmptyErrorQueue();
    if (list.isEmpty())
        return;
    // The CA list is kept as received, and a device certificate it did not issue goes with its key.
    if (readFile(id->caForClientsPath()) != g_in.ca)
        std::abort();
    if (!g_in.certificate.isEmpty()) {
        bool issued = false;
        for (const QSslCertificate& ca : list)
            issued = issued || CertAndPKey::checkSignature(g_in.certificate, ca);
        if (!issued && (QFile::exists(id->certificatePath()) || QFile::exists(id->privateKeyPath())))
            std::abort();
    }
}

void fetchedCertificate()
{
    auto id = identity(true);
    const bool installedNow = id->fetchCertificateFromMDM();
    requireEmptyErrorQueue();
    // What a successful check installed is a certificate with the key that belongs to it.
    const CertAndPKey installed = id->installedIdentity();
    if (installedNow && !installed.isNull()
        && HX::publicKeySha256(installed.key()) != HX::publicKeySha256(HX::publicKeyOf(installed.certificate())))
        std::abort();
}

void renewedPair()
{
    auto id = identity(true);
    const QSslKey newKey = g_in.status & 1 ? QSslKey(g_in.crl, QSsl::Ec, QSsl::Pem, QSsl::PrivateKey) : QSslKey();
    // Qt's own key reader may leave errors behind; what is checked here is our code.
    ERR_clear_error();
    const QByteArray keyBefore = readFile(id->privateKeyPath());
    const QByteArray certificateBefore = readFile(id->certificatePath());
    QString error;
    const bool replaced =
        HX::IdentityFiles::replacePair(id->privateKeyPath(), id->certificatePath(), g_in.reply, newKey, &error);
    requireEmptyErrorQueue();
    const QByteArray keyAfter = readFile(id->privateKeyPath());
    const QByteArray certificateAfter = readFile(id->certificatePath());
    if (!replaced) {
        if (keyAfter != keyBefore || certificateAfter != certificateBefore)
            std::abort();
        return;
    }
    const QList<QSslCertificate> stored = QSslCertificate::fromData(certificateAfter, QSsl::Pem);
    const QSslKey key(keyAfter, QSsl::Ec, QSsl::Pem, QSsl::PrivateKey);
    const QSslKey anyKey = key.isNull() ? QSslKey(keyAfter, QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey) : key;
    if (stored.isEmpty() || HX::publicKeySha256(anyKey) != HX::publicKeySha256(HX::publicKeyOf(stored.first())))
        std::abort();
}

void signingRequestAnswer()
{
    auto id = identity(true);
    (void)id->handleCSRReply(answer(g_in.reply, g_in.status));
    requireEmptyErrorQueue();
}

void chainExtension()
{
    CertAndPKey bundle = CertAndPKey::fromData(g_in.certificate);
    const qsizetype before = bundle.chain().size();
    const QSslCertificate last = bundle.chain().isEmpty() ? bundle.certificate() : bundle.chain().last();
    const bool appended = bundle.appendCACertificate(g_in.reply);
    requireEmptyErrorQueue();
    if (!appended)
        return;
    // Only the issuer of the chain's last certificate joins it.
    if (bundle.chain().size() != before + 1 || !CertAndPKey::checkSignature(last.toPem(), bundle.chain().last()))
        std::abort();
}

void trustedFolder()
{
    static const QString folder = hxfuzz::scratchFolder() + QStringLiteral("/trusted");
    static SSLCertificateTrustStore* store = new SSLCertificateTrustStore(nullptr, folder);
    place(folder + QStringLiteral("/added.crt"), g_in.reply);
    place(folder + QStringLiteral("/other.pem"), g_in.ca);
    store->update();
    for (const QSslCertificate& certificate : store->certificates()) {
        if (certificate.isNull())
            std::abort();
    }
    // The system trust store: the certificate goes in under its digest, or nothing changes.
    for (const QSslCertificate& certificate : CertAndPKey::fromData(g_in.reply).toChain())
        (void)HX::addCertificateTotrustStore(certificate);
    QFile::remove(folder + QStringLiteral("/added.crt"));
    QFile::remove(folder + QStringLiteral("/other.pem"));
    store->update();
    if (!store->certificates().isEmpty())
        std::abort();
    requireEmptyErrorQueue();
}

void checksAndSerials()
{
    const QList<QSslCertificate> chain = CertAndPKey::fromData(g_in.ca).toChain();
    const QSslCertificate ca = chain.isEmpty() ? QSslCertificate() : chain.first();
    (void)CertAndPKey::checkSignature(g_in.reply, ca);
    (void)CertAndPKey::isParsable(g_in.reply);
    const CertificateRevocationList list(g_in.crl);
    (void)list.checkSignature(ca);
    for (const QSslCertificate& certificate : QSslCertificate::fromData(g_in.reply, QSsl::Pem)) {
        (void)list.isRevoked(certificate);
        (void)Security::isCertificateInCrl(certificate);
        const qint64 serial = HX::serialFromCertificate(certificate);
        (void)Security::isRevoked(serial);
        (void)Security::hasRightClientSubjectAlternativeName(certificate);
        (void)isCa(certificate);
    }
    for (const QSslCertificate& certificate : CertAndPKey::fromData(g_in.reply).toChain())
        (void)HX::serialFromCertificate(certificate);
    requireEmptyErrorQueue();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    hxfuzz::initializeDaemon(argc, argv);
    // The CA download retries after waits of seconds; with the flag up they end at once.
    setShutdownRequested();
    g_auth = new CannedAuth;
    Security::setRevocationListSource(std::make_shared<CannedLists>());
    g_folder = hxfuzz::scratchFolder() + QStringLiteral("/identity");
    QDir().mkpath(g_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    hxfuzz::Input in(data, size);
    const std::uint8_t selector = in.byte();
    static const int statuses[] = {200, 201, 400, 404, 409, 500};
    g_in.status = statuses[in.byte() % 6];
    g_in.key = in.chunk(8192);
    g_in.certificate = in.chunk(8192);
    g_in.ca = in.chunk(8192);
    g_in.crl = in.chunk(8192);
    g_in.reply = in.rest();
    switch (selector % 7) {
    case 0: caForClients(); break;
    case 1: fetchedCertificate(); break;
    case 2: renewedPair(); break;
    case 3: signingRequestAnswer(); break;
    case 4: chainExtension(); break;
    case 5: trustedFolder(); break;
    default: checksAndSerials(); break;
    }
    requireEmptyErrorQueue();
    return 0;
}
