#include "core/transport/AsymmetricKeyCryptography.h"

#include "core/transport/CryptoInitializer.h"
#include "core/transport/OpenSslAdapters.h"

#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <stdexcept>

using namespace HX::ossl;

class AsymmetricKeyCryptography_private {
public:
    EvpPkeyPtr m_key;
};

namespace {

// OAEP with SHA-1 leaves k - 2 * 20 - 2 bytes of each block for data.
constexpr int kOaepOverhead = 42;

EvpPkeyCtxPtr rsaContext(EVP_PKEY* key, bool forEncryption)
{
    if (!key)
        throw std::runtime_error("Keys not correctly initialized");
    EvpPkeyCtxPtr context(EVP_PKEY_CTX_new(key, nullptr));
    const bool ready = context
        && (forEncryption ? EVP_PKEY_encrypt_init(context.get()) : EVP_PKEY_decrypt_init(context.get())) == 1
        && EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_OAEP_PADDING) == 1;
    if (!ready)
        throw std::runtime_error("Error initializing RSA encryption context");
    return context;
}

} // namespace

AsymmetricKeyCryptography::AsymmetricKeyCryptography()
    : d(std::make_unique<AsymmetricKeyCryptography_private>())
{
}

AsymmetricKeyCryptography::~AsymmetricKeyCryptography() = default;
AsymmetricKeyCryptography::AsymmetricKeyCryptography(AsymmetricKeyCryptography&&) noexcept = default;
AsymmetricKeyCryptography& AsymmetricKeyCryptography::operator=(AsymmetricKeyCryptography&&) noexcept = default;

void AsymmetricKeyCryptography::initWithDER(const QByteArray& der)
{
    CryptoInitializer::ensureInitialized();
    ErrorQueueGuard clearErrors;
    if (der.isEmpty())
        throw std::runtime_error("Error loading private key");
    const unsigned char* cursor = reinterpret_cast<const unsigned char*>(der.constData());
    EvpPkeyPtr key(d2i_AutoPrivateKey(nullptr, &cursor, static_cast<long>(der.size())));
    if (!key) {
        const QString text = errorText();
        throw std::runtime_error(text.isEmpty() ? std::string("Error loading private key") : text.toStdString());
    }
    d->m_key = std::move(key);
}

QByteArray AsymmetricKeyCryptography::encrypt(const QByteArray& plaintext) const
{
    ErrorQueueGuard clearErrors;
    EvpPkeyCtxPtr context = rsaContext(d ? d->m_key.get() : nullptr, true);
    const int k = EVP_PKEY_get_size(d->m_key.get());
    const int chunk = k - kOaepOverhead;
    if (chunk <= 0)
        throw std::runtime_error("Error encrypting data");
    const qsizetype n = plaintext.size();
    const qsizetype blocks = n == 0 ? 1 : (n - 1) / chunk + 1;
    QByteArray ciphertext(blocks * k, '\0');
    for (qsizetype i = 0; i < blocks; ++i) {
        const qsizetype offset = i * chunk;
        const size_t inLength = static_cast<size_t>(qMin<qsizetype>(chunk, n - offset));
        size_t outLength = static_cast<size_t>(k);
        const unsigned char* in = reinterpret_cast<const unsigned char*>(plaintext.constData()) + offset;
        if (EVP_PKEY_encrypt(context.get(), reinterpret_cast<unsigned char*>(ciphertext.data()) + i * k, &outLength,
                             in, inLength)
                != 1
            || outLength != static_cast<size_t>(k))
            throw std::runtime_error("Error encrypting data");
    }
    return ciphertext;
}

QByteArray AsymmetricKeyCryptography::decrypt(const QByteArray& ciphertext) const
{
    ErrorQueueGuard clearErrors;
    EvpPkeyCtxPtr context = rsaContext(d ? d->m_key.get() : nullptr, false);
    const int k = EVP_PKEY_get_size(d->m_key.get());
    if (k <= 0 || ciphertext.isEmpty() || ciphertext.size() % k != 0)
        throw std::runtime_error("Error decrypting data");
    QByteArray plaintext;
    QByteArray block(k, '\0');
    for (qsizetype offset = 0; offset < ciphertext.size(); offset += k) {
        size_t outLength = static_cast<size_t>(k);
        if (EVP_PKEY_decrypt(context.get(), reinterpret_cast<unsigned char*>(block.data()), &outLength,
                             reinterpret_cast<const unsigned char*>(ciphertext.constData()) + offset,
                             static_cast<size_t>(k))
            != 1)
            throw std::runtime_error("Error decrypting data");
        plaintext.append(block.constData(), static_cast<qsizetype>(outLength));
    }
    return plaintext;
}
