#include "core/transport/CertAndPKey.h"

#include "core/foundation/Logger.h"
#include "core/services/FileAndListHelpers.h"
#include "core/transport/CertificateFunctions.h"
#include "core/transport/CryptoInitializer.h"
#include "core/transport/OpenSslAdapters.h"

#include <QHttpMultiPart>
#include <QMap>
#include <QSslCertificateExtension>
#include <QVariantMap>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>

using namespace HX::ossl;

namespace {

QSslCertificate toToolkit(X509* certificate)
{
    if (!certificate)
        return QSslCertificate();
    BioPtr bio = getBIO(QByteArray());
    if (!bio || PEM_write_bio_X509(bio.get(), certificate) != 1)
        return QSslCertificate();
    return QSslCertificate(getData(bio.get()), QSsl::Pem);
}

bool sameIssuerAndSubject(const QSslCertificate& a, const QSslCertificate& b)
{
    if (a.issuerInfoAttributes() != b.issuerInfoAttributes()
        || a.subjectInfoAttributes() != b.subjectInfoAttributes())
        return false;
    for (const QByteArray& attribute : a.issuerInfoAttributes()) {
        if (a.issuerInfo(attribute) != b.issuerInfo(attribute))
            return false;
    }
    for (const QByteArray& attribute : a.subjectInfoAttributes()) {
        if (a.subjectInfo(attribute) != b.subjectInfo(attribute))
            return false;
    }
    return true;
}

QSslCertificate readOneCertificate(const QByteArray& bytes)
{
    // Qt's reader leaves the crypto library's errors about damaged data in the thread's queue.
    ErrorQueueGuard clearErrors;
    QList<QSslCertificate> certificates = QSslCertificate::fromData(bytes, QSsl::Pem);
    if (certificates.isEmpty())
        certificates = QSslCertificate::fromData(bytes, QSsl::Der);
    return certificates.isEmpty() ? QSslCertificate() : certificates.first();
}

} // namespace

CertAndPKey::CertAndPKey(const QSslCertificate& certificate, const QSslKey& key)
    : m_certificate(certificate)
    , m_key(key)
{
}

CertAndPKey CertAndPKey::loadPKCS12(const QString& path, const QString& password, bool* wrongPassword)
{
    return loadPKCS12(dataFromFile(path), password, wrongPassword);
}

CertAndPKey CertAndPKey::loadPKCS12(const QByteArray& bundle, const QString& password, bool* wrongPassword)
{
    CryptoInitializer::ensureInitialized();
    ErrorQueueGuard clearErrors;
    if (wrongPassword)
        *wrongPassword = false;
    if (bundle.isEmpty())
        return CertAndPKey();

    Pkcs12Ptr p12;
    {
        BioPtr in = getBIO(bundle);
        if (in)
            p12.reset(d2i_PKCS12_bio(in.get(), nullptr));
    }
    if (!p12)
        return CertAndPKey();

    const QByteArray pass = password.toLocal8Bit();
    EVP_PKEY* rawKey = nullptr;
    X509* rawLeaf = nullptr;
    STACK_OF(X509)* rawCas = nullptr;
    ERR_clear_error();
    const int parsed = PKCS12_parse(p12.get(), pass.constData(), &rawKey, &rawLeaf, &rawCas);
    EvpPkeyPtr key(rawKey);
    X509Ptr leaf(rawLeaf);
    X509StackPtr cas(rawCas);
    if (parsed != 1) {
        const unsigned long error = ERR_peek_error();
        if (ERR_GET_REASON(error) == PKCS12_R_MAC_VERIFY_FAILURE) {
            if (wrongPassword)
                *wrongPassword = true;
        } else {
            LOG_DEBUG("Could not parse PKCS12 data, reason: %1",
                      QString::fromLatin1(ERR_reason_error_string(error) ? ERR_reason_error_string(error) : ""));
        }
        return CertAndPKey();
    }

    CertAndPKey identity;
    identity.m_key = getPrivateKey(key.get());
    identity.m_certificate = toToolkit(leaf.get());
    identity.m_kind = kPKCS12Kind;
    for (int i = 0; cas && i < sk_X509_num(cas.get()); ++i) {
        const QSslCertificate certificate = toToolkit(sk_X509_value(cas.get(), i));
        if (!certificate.isNull())
            identity.m_chain.append(certificate);
    }

    // Bundles may carry a renewed copy of the leaf and certificates of other chains: keep the
    // latest leaf, and only the CAs reachable from it by issuer name, in order upwards.
    QMap<QStringList, QSslCertificate> byCommonName;
    for (const QSslCertificate& certificate : std::as_const(identity.m_chain)) {
        if (sameIssuerAndSubject(certificate, identity.m_certificate)) {
            if (certificate.expiryDate() > identity.m_certificate.expiryDate())
                identity.m_certificate = certificate;
            continue;
        }
        byCommonName.insert(certificate.subjectInfo(QSslCertificate::CommonName), certificate);
    }
    identity.m_chain.clear();
    QSslCertificate current = identity.m_certificate;
    for (;;) {
        auto issuer = byCommonName.find(current.issuerInfo(QSslCertificate::CommonName));
        if (issuer == byCommonName.end())
            break;
        current = issuer.value();
        byCommonName.erase(issuer);
        identity.m_chain.append(current);
    }
    if (!byCommonName.isEmpty()) {
        QStringList names;
        for (auto it = byCommonName.cbegin(); it != byCommonName.cend(); ++it)
            names.append(it.key().join(QLatin1String(", ")));
        LOG_FATAL("READING A PKCS12 file, the following certificates %1 were not part of the chain",
                  QStringLiteral("(") + names.join(QLatin1String("), (")) + QStringLiteral(")"));
    }
    return identity;
}

CertAndPKey CertAndPKey::fromData(const QByteArray& certificates)
{
    ErrorQueueGuard clearErrors;
    QList<QSslCertificate> all = QSslCertificate::fromData(certificates, QSsl::Pem);
    if (all.isEmpty())
        all = QSslCertificate::fromData(certificates, QSsl::Der);
    CertAndPKey identity;
    if (all.isEmpty())
        return identity;
    identity.m_certificate = all.takeFirst();
    identity.m_chain = all;
    return identity;
}

QByteArray CertAndPKey::pemCertificates() const
{
    QByteArray pem = m_certificate.toPem();
    for (const QSslCertificate& certificate : m_chain)
        pem += certificate.toPem();
    return pem;
}

QList<QSslCertificate> CertAndPKey::toChain() const
{
    QList<QSslCertificate> all = m_chain;
    if (!m_certificate.isNull())
        all.prepend(m_certificate);
    return all;
}

bool CertAndPKey::isSelfSigned() const
{
    if (!m_chain.isEmpty())
        return false;
    return m_certificate.isSelfSigned();
}

bool CertAndPKey::appendCACertificate(const QByteArray& bytes)
{
    const QSslCertificate candidate = readOneCertificate(bytes);
    if (candidate.isNull())
        return false;
    const QSslCertificate& last = m_chain.isEmpty() ? m_certificate : m_chain.last();
    if (last.issuerInfoAttributes() != candidate.subjectInfoAttributes())
        return false;
    for (const QByteArray& attribute : last.issuerInfoAttributes()) {
        if (last.issuerInfo(attribute) != candidate.subjectInfo(attribute))
            return false;
    }
    // Anyone can name a CA after the issuer: only its key's signature shows it issued the certificate.
    if (!checkSignature(last.toPem(), candidate))
        return false;
    m_chain.append(candidate);
    return true;
}

QUrl CertAndPKey::crlUrl() const
{
    const QList<QSslCertificateExtension> extensions = m_certificate.extensions();
    for (const QSslCertificateExtension& extension : extensions) {
        if (extension.oid() != QLatin1String("2.5.29.31"))
            continue;
        QString text = extension.value().toString();
        const qsizetype start = text.indexOf(QLatin1String("http"));
        if (start >= 0)
            text = text.mid(start);
        return QUrl(text.trimmed(), QUrl::TolerantMode);
    }
    return QUrl();
}

QUrl CertAndPKey::getNextOnlineCA() const
{
    const QSslCertificate& last = m_chain.isEmpty() ? m_certificate : m_chain.last();
    if (last.isNull())
        return QUrl();
    const QList<QSslCertificateExtension> extensions = last.extensions();
    for (const QSslCertificateExtension& extension : extensions) {
        if (extension.oid() == QLatin1String("1.3.6.1.5.5.7.1.1"))
            return QUrl(extension.value().toMap().value(QStringLiteral("caIssuers")).toString());
    }
    return QUrl();
}

SharedHttpData CertAndPKey::prepareToSend() const
{
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    const auto addPart = [form](const char* name, const QByteArray& body) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"; filename=\"%1\"").arg(QLatin1String(name)));
        part.setBody(body);
        form->append(part);
    };
    addPart("key.pem", m_key.toPem());
    addPart("cert.pem", pemCertificates());
    return SharedHttpData(form);
}

bool CertAndPKey::checkSignature(const QByteArray& certificatePem, const QSslCertificate& issuer)
{
    ErrorQueueGuard clearErrors;
    X509Ptr certificate = getX509(certificatePem);
    X509Ptr issuerCertificate = getX509(issuer);
    if (!certificate || !issuerCertificate)
        return false;
    EVP_PKEY* issuerKey = X509_get0_pubkey(issuerCertificate.get());
    return issuerKey && X509_verify(certificate.get(), issuerKey) == 1;
}

bool CertAndPKey::isParsable(const QByteArray& certificatePem)
{
    ErrorQueueGuard clearErrors;
    X509Ptr certificate = getX509(certificatePem);
    return certificate && X509_get0_pubkey(certificate.get()) != nullptr;
}

bool CertAndPKey::checkEllipticCurvePublicPrivateKeyPair() const
{
    const QSslKey derived = HX::publicKeyFromPrivateKey(m_key);
    return !derived.isNull() && HX::publicKeyOf(m_certificate) == derived;
}

bool CertAndPKey::hasExpectedCurve() const
{
    ErrorQueueGuard clearErrors;
    EvpPkeyPtr key = loadPrivateKey(m_key);
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_EC)
        return false;
    char name[64] = {};
    size_t length = 0;
    if (EVP_PKEY_get_group_name(key.get(), name, sizeof(name), &length) != 1)
        name[0] = '\0';
    const QString found = QString::fromLatin1(name);
    if (found == QLatin1String("prime256v1"))
        return true;
    LOG_FATAL("Expected curve %1, got %2. Regenerating the private key.", QStringLiteral("prime256v1"), found);
    return false;
}
