/*
 * Loads the OpenSSL providers once per process and hands out cached algorithm handles. The
 * constructor runs on the first call of instance(), and each handle is fetched on its own first
 * request.
 */
#include "core/transport/CryptoInitializer.h"

#include "core/foundation/Logger.h"

#include <openssl/err.h>

CryptoInitializer::CryptoInitializer()
{
    m_defaultProvider = OSSL_PROVIDER_load(nullptr, "default");
    m_legacyProvider = OSSL_PROVIDER_load(nullptr, "legacy");
    // A missing legacy provider is logged and not fatal; the default one still serves the other
    // algorithms.
    if (!m_legacyProvider)
        LOG_WARN("[CryptoInitializer] the OpenSSL provider \"legacy\" could not be loaded");
    OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr);
    OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS, nullptr);
    OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr);
    ERR_clear_error();
}

CryptoInitializer::~CryptoInitializer()
{
    // Freeing a handle that was never fetched is harmless, as OpenSSL accepts null here.
    EVP_MD_free(m_sha256);
    if (m_legacyProvider)
        OSSL_PROVIDER_unload(m_legacyProvider);
    EVP_CIPHER_free(m_aes256Gcm);
    if (m_defaultProvider)
        OSSL_PROVIDER_unload(m_defaultProvider);
}

CryptoInitializer& CryptoInitializer::instance()
{
    static CryptoInitializer initializer;
    return initializer;
}

void CryptoInitializer::ensureInitialized()
{
    instance();
}

const EVP_MD* CryptoInitializer::sha256()
{
    // Runs once even when the fetch fails: the handle then stays null for later callers, with no
    // second attempt.
    std::call_once(m_sha256Once, [this] {
        m_sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
        ERR_clear_error();
    });
    return m_sha256;
}

const EVP_CIPHER* CryptoInitializer::aes256()
{
    std::call_once(m_aes256Once, [this] {
        m_aes256Gcm = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
        ERR_clear_error();
    });
    return m_aes256Gcm;
}
