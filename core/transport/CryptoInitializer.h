#pragma once
// The one-time, process-wide set-up of the crypto library: the "legacy" provider (old PKCS#12
// bundles use its ciphers) next to the default one, and the digest and cipher every message
// uses, fetched once and then shared read-only between threads.

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <mutex>

class CryptoInitializer {
public:
    // Creates the process-wide instance on first call; safe from any thread.
    static void ensureInitialized();
    static CryptoInitializer& instance();

    // Cached handles, fetched on first request; owned by the instance, valid until process exit.
    const EVP_MD* sha256();
    const EVP_CIPHER* aes256();

    CryptoInitializer(const CryptoInitializer&) = delete;
    CryptoInitializer& operator=(const CryptoInitializer&) = delete;

private:
    CryptoInitializer();
    ~CryptoInitializer();

    OSSL_PROVIDER* m_legacyProvider = nullptr;
    // Loading any provider explicitly stops the default one from loading on its own.
    OSSL_PROVIDER* m_defaultProvider = nullptr;
    EVP_MD* m_sha256 = nullptr;
    EVP_CIPHER* m_aes256Gcm = nullptr;
    std::once_flag m_sha256Once;
    std::once_flag m_aes256Once;
};
