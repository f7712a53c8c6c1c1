/*
 * Makes private keys and certificate signing requests through OpenSSL. Both key generators build a
 * context for their algorithm and hand it to one shared helper, which generates the key; the
 * result becomes a toolkit key by way of PEM. A request is built from a PEM key, and the variant
 * that makes its own key writes that PEM out only once the request exists.
 */
#include "core/transport/KeyGeneration.h"

#include "core/transport/CryptoInitializer.h"
#include "core/transport/OpenSslAdapters.h"

#include <QIODevice>

#include <openssl/ec.h>
#include <openssl/obj_mac.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

using namespace HX::ossl;

namespace {

EvpPkeyPtr generateEVPPrivateKey(EVP_PKEY_CTX* context, bool setCurve)
{
    // A null context, such as one for an algorithm the library does not know, ends here as a null
    // key, so the callers pass theirs on unchecked.
    if (!context || EVP_PKEY_keygen_init(context) != 1)
        return EvpPkeyPtr();
    // The curve can only be set after keygen_init. ML-DSA-87 fixes its parameters by name and
    // skips this step.
    if (setCurve && EVP_PKEY_CTX_set_ec_paramgen_curve_nid(context, NID_X9_62_prime256v1) != 1)
        return EvpPkeyPtr();
    EVP_PKEY* key = nullptr;
    if (EVP_PKEY_generate(context, &key) != 1)
        return EvpPkeyPtr();
    return EvpPkeyPtr(key);
}

QSslKey generatePrivateKey(EVP_PKEY_CTX* context, bool setCurve)
{
    EvpPkeyPtr key = generateEVPPrivateKey(context, setCurve);
    return getPrivateKey(key.get());
}

} // namespace

namespace HX {

QSslKey generatePrivateECKey()
{
    CryptoInitializer::ensureInitialized();
    ErrorQueueGuard clearErrors;
    EvpPkeyCtxPtr context(EVP_PKEY_CTX_new_id(EVP_PKEY_EC, nullptr));
    return generatePrivateKey(context.get(), true);
}

QSslKey generatePrivateMLDSAKey()
{
    CryptoInitializer::ensureInitialized();
    ErrorQueueGuard clearErrors;
    EvpPkeyCtxPtr context(EVP_PKEY_CTX_new_from_name(nullptr, "ML-DSA-87", nullptr));
    return generatePrivateKey(context.get(), false);
}

QByteArray generateCerticateSigningRequestFromExistingPrivateKey(const QString& commonName,
                                                                 const QByteArray& privateKeyPem)
{
    CryptoInitializer::ensureInitialized();
    ErrorQueueGuard clearErrors;
    X509ReqPtr request(X509_REQ_new());
    EvpPkeyPtr key = loadPrivateKey(privateKeyPem);
    if (!request || !key)
        return QByteArray();
    // Version 0 is the encoded form of PKCS#10 version 1.
    if (X509_REQ_set_version(request.get(), 0) != 1 || X509_REQ_set_pubkey(request.get(), key.get()) != 1)
        return QByteArray();
    X509NamePtr subject(X509_NAME_new());
    const QByteArray name = commonName.toUtf8();
    // X509_REQ_set_subject_name copies the name, so `subject` still owns and frees its own.
    if (!subject
        || X509_NAME_add_entry_by_txt(subject.get(), "CN", MBSTRING_UTF8,
                                      reinterpret_cast<const unsigned char*>(name.constData()),
                                      static_cast<int>(name.size()), -1, 0)
               != 1
        || X509_REQ_set_subject_name(request.get(), subject.get()) != 1)
        return QByteArray();
    // Signing comes last because the signature covers the version, key and subject set above. The
    // call returns the signature's length, so success is a positive number, not 1.
    if (X509_REQ_sign(request.get(), key.get(), CryptoInitializer::instance().sha256()) <= 0)
        return QByteArray();
    BioPtr out = getBIO(QByteArray());
    if (!out || PEM_write_bio_X509_REQ(out.get(), request.get()) != 1)
        return QByteArray();
    return getData(out.get());
}

QByteArray generateCertificateSigningRequest(const QString& commonName, QIODevice& keyFile)
{
    const QSslKey key = generatePrivateECKey();
    if (key.isNull())
        return QByteArray();
    const QByteArray keyPem = key.toPem();
    const QByteArray request = generateCerticateSigningRequestFromExistingPrivateKey(commonName, keyPem);
    if (request.isEmpty())
        return QByteArray();
    // A short write counts as failure: the request is withheld, so it cannot be sent for a key
    // that was only partly stored.
    if (keyFile.write(keyPem) != keyPem.size())
        return QByteArray();
    return request;
}

} // namespace HX
