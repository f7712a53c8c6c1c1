/*
 * Converts keys and certificates between toolkit objects and OpenSSL handles, with PEM or DER
 * bytes as the common form. The loaders give a null handle for empty or unreadable input; the PEM
 * writers fill an empty memory BIO and copy its content out. OpenSSL's error queue belongs to the
 * thread and is emptied when a guard's scope ends, so errorText and hasError have to be called
 * before that.
 */
#include "core/transport/OpenSslAdapters.h"

#include <QSslCertificate>

#include <openssl/err.h>
#include <openssl/pem.h>

#include <cstring>

namespace HX::ossl {

ErrorQueueGuard::~ErrorQueueGuard()
{
    ERR_clear_error();
}

QString errorText()
{
    // Peeking leaves the error queued, so hasError followed by errorText sees the same one.
    const unsigned long code = ERR_peek_error();
    if (code == 0)
        return QString();
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof(buffer));
    return QString::fromLatin1(buffer);
}

bool hasError()
{
    return ERR_peek_error() != 0;
}

BioPtr getBIO(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return BioPtr(BIO_new(BIO_s_mem()));
    return BioPtr(BIO_new_mem_buf(bytes.constData(), static_cast<int>(bytes.size())));
}

QByteArray getData(BIO* bio)
{
    if (!bio)
        return QByteArray();
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    if (length <= 0 || !data)
        return QByteArray();
    // This copies the bytes, because `data` points into memory the BIO owns and frees.
    return QByteArray(data, static_cast<qsizetype>(length));
}

X509Ptr getX509(const QByteArray& pem)
{
    BioPtr bio = getBIO(pem);
    // getBIO turns empty input into a writable BIO, not a failure, so emptiness needs its own
    // test.
    if (!bio || pem.isEmpty())
        return X509Ptr();
    return X509Ptr(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

X509Ptr getX509(const QSslCertificate& certificate)
{
    if (certificate.isNull())
        return X509Ptr();
    const QByteArray der = certificate.toDer();
    // d2i_X509 advances the pointer it is given, so it gets a separate cursor, and `der` has to
    // live until the call returns.
    const unsigned char* cursor = reinterpret_cast<const unsigned char*>(der.constData());
    return X509Ptr(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
}

namespace {

// Refuses every pass phrase request instead of prompting on the terminal.
int noPassphrase(char*, int, int, void*)
{
    // A pass phrase length of 0 makes reading an encrypted key fail, which loadPrivateKey returns
    // as null.
    return 0;
}

} // namespace

EvpPkeyPtr loadPrivateKey(const QByteArray& pem)
{
    // Key files and replies may hold anything: a failed read must not leave its errors behind.
    ErrorQueueGuard clearErrors;
    if (pem.isEmpty())
        return EvpPkeyPtr();
    BioPtr bio = getBIO(pem);
    if (!bio)
        return EvpPkeyPtr();
    return EvpPkeyPtr(PEM_read_bio_PrivateKey(bio.get(), nullptr, &noPassphrase, nullptr));
}

EvpPkeyPtr loadPrivateKey(const QSslKey& key)
{
    if (key.isNull())
        return EvpPkeyPtr();
    return loadPrivateKey(key.toPem());
}

EvpPkeyPtr loadPublicKeyDer(const QByteArray& der)
{
    ErrorQueueGuard clearErrors;
    if (der.isEmpty())
        return EvpPkeyPtr();
    const unsigned char* cursor = reinterpret_cast<const unsigned char*>(der.constData());
    return EvpPkeyPtr(d2i_PUBKEY(nullptr, &cursor, static_cast<long>(der.size())));
}

EvpPkeyPtr loadPublicKey(const QSslKey& key)
{
    if (key.isNull())
        return EvpPkeyPtr();
    return loadPublicKeyDer(key.toDer());
}

QSslKey getPrivateKey(EVP_PKEY* key)
{
    if (!key)
        return QSslKey();
    BioPtr bio = getBIO(QByteArray());
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return QSslKey();
    // The number from keyAlgorithm is cast straight to the toolkit's enum, so the two numberings
    // must stay equal, as with EC at 3.
    return QSslKey(getData(bio.get()), static_cast<QSsl::KeyAlgorithm>(keyAlgorithm(key)), QSsl::Pem,
                   QSsl::PrivateKey);
}

QSslKey getPublicKey(EVP_PKEY* key)
{
    if (!key)
        return QSslKey();
    BioPtr bio = getBIO(QByteArray());
    if (!bio || PEM_write_bio_PUBKEY(bio.get(), key) != 1)
        return QSslKey();
    return QSslKey(getData(bio.get()), static_cast<QSsl::KeyAlgorithm>(keyAlgorithm(key)), QSsl::Pem,
                   QSsl::PublicKey);
}

QByteArray publicKeyDer(EVP_PKEY* key)
{
    if (!key)
        return QByteArray();
    unsigned char* der = nullptr;
    // Given a null target, i2d_PUBKEY allocates the buffer itself; it is copied and then released
    // with OPENSSL_free.
    const int length = i2d_PUBKEY(key, &der);
    if (length <= 0 || !der)
        return QByteArray();
    QByteArray bytes(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);
    return bytes;
}

int keyAlgorithm(const EVP_PKEY* key)
{
    if (!key)
        return 0;
    switch (EVP_PKEY_get_base_id(key)) {
    case EVP_PKEY_RSA:
        return 1;
    case EVP_PKEY_DSA:
        return 2;
    case EVP_PKEY_EC:
        return 3;
    default:
        break;
    }
    // ML-DSA keys are recognised by type name. Comparing just the first 7 characters accepts every
    // parameter set: "ML-DSA-87" gives 5, while "ML-KEM-768" falls through to 0.
    const char* name = EVP_PKEY_get0_type_name(key);
    if (name && std::strncmp(name, "ML-DSA-", 7) == 0)
        return kMlDsaAlgorithm;
    return 0;
}

int keyAlgorithm(const QSslKey& key)
{
    // This goes through the public-key loader, so a private key ends as a null handle and gives 0.
    EvpPkeyPtr publicKey = loadPublicKey(key);
    return keyAlgorithm(publicKey.get());
}

} // namespace HX::ossl
