/*
 * Answers questions about certificates and keys and unwraps signed CMS data, passing results back
 * as plain Qt values. The key functions build on one another: publicKeySha256() reduces a private
 * key through publicKeyFromPrivateKey() before it hashes. Those that work on OpenSSL objects take
 * an ErrorQueueGuard first and hold the objects in owning pointers, so an early return needs no
 * clean-up of its own.
 */
#include "core/transport/CertificateFunctions.h"

#include "core/foundation/Logger.h"
#include "core/transport/CryptoInitializer.h"
#include "core/transport/OpenSslAdapters.h"

#include <QCryptographicHash>
#include <QSslCertificateExtension>
#include <QVariantMap>

using namespace HX::ossl;

// The first basicConstraints extension decides: Qt parses it into a map whose "ca" entry is the
// flag. A certificate without the extension counts as no CA.
bool isCa(const QSslCertificate& certificate)
{
    const QList<QSslCertificateExtension> extensions = certificate.extensions();
    for (const QSslCertificateExtension& extension : extensions) {
        if (extension.name() != QLatin1String("basicConstraints"))
            continue;
        const QVariantMap value = extension.value().toMap();
        return value.contains(QStringLiteral("ca")) && value.value(QStringLiteral("ca")).toBool();
    }
    return false;
}

namespace HX {

qint64 serialFromCertificate(const QSslCertificate& certificate)
{
    // Qt gives the serial as hexadecimal bytes split by colons: "01:a3" becomes "01a3" and then
    // 419. A real serial of 0 cannot be told from a failure.
    QByteArray text = certificate.serialNumber();
    text.replace(':', QByteArray());
    bool ok = false;
    const qint64 serial = text.toLongLong(&ok, 16);
    return ok ? serial : 0;
}

QSslKey publicKeyOf(const QSslCertificate& certificate)
{
    ErrorQueueGuard clearErrors;
    const X509Ptr x509 = getX509(certificate);
    if (!x509 || !X509_get0_pubkey(x509.get()))
        return QSslKey();
    return certificate.publicKey();
}

QSslKey publicKeyFromPrivateKey(const QSslKey& key)
{
    ErrorQueueGuard clearErrors;
    if (key.isNull())
        return QSslKey();
    EvpPkeyPtr privateKey = loadPrivateKey(key);
    if (!privateKey)
        return QSslKey();
    return getPublicKey(privateKey.get());
}

QByteArray publicKeySha256(const QSslKey& key)
{
    ErrorQueueGuard clearErrors;
    if (key.isNull())
        return QByteArray();
    // Reducing a private key to its public half first gives both halves of a key pair the same
    // digest.
    const QSslKey publicKey = key.type() == QSsl::PublicKey ? key : publicKeyFromPrivateKey(key);
    if (publicKey.isNull())
        return QByteArray();
    EvpPkeyPtr loaded = loadPublicKey(publicKey);
    // When OpenSSL cannot load the key, Qt's own DER encoding is hashed instead.
    const QByteArray der = loaded ? publicKeyDer(loaded.get()) : publicKey.toDer();
    if (der.isEmpty())
        return QByteArray();
    return QCryptographicHash::hash(der, QCryptographicHash::Sha256).toHex();
}

QByteArray removeCMSIfSigned(const QByteArray& bytes, bool* wasCms)
{
    CryptoInitializer::ensureInitialized();
    ErrorQueueGuard clearErrors;
    CmsPtr cms;
    if (!bytes.isEmpty()) {
        BioPtr in = getBIO(bytes);
        if (in)
            cms.reset(d2i_CMS_bio(in.get(), nullptr));
    }
    // Set before the signature check, so it is also true for CMS data that parses but does not
    // verify; such bytes come back still wrapped.
    if (wasCms)
        *wasCms = static_cast<bool>(cms);
    if (!cms)
        return bytes;

    // The signer's chain cannot be checked here (the signing CA is not known to this process),
    // but the signature must still hold over the content and its signed attributes, so that
    // altered content is never handed on as if it came from the signer.
    BioPtr out = getBIO(QByteArray());
    // No certificates and no detached content are passed in, so the structure itself must hold
    // both the signer's certificate and the content. CMS_BINARY keeps the content byte for byte
    // instead of translating line ends.
    const int verified = CMS_verify(cms.get(), nullptr, nullptr, nullptr, out.get(),
                                    CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY);
    if (verified != 1) {
        LOG_WARN("[removeCMSIfSigned] CMS data left as it is, its signature does not verify: %1",
                 errorText());
        return bytes;
    }
    // Read only after the check has passed, because CMS_verify can write content to the output
    // before it fails.
    return getData(out.get());
}

} // namespace HX
