/*
 * Sets up a verification context from a public key in the constructor, then has verify() run the
 * whole check on a copy, so that the prepared context never changes between calls.
 */
#include "core/transport/PrivateKeySignatureVerifier.h"

#include "core/transport/CryptoInitializer.h"

#include <stdexcept>

using namespace HX::ossl;

PrivateKeySignatureVerifier::PrivateKeySignatureVerifier(const QSslKey& publicKey)
{
    CryptoInitializer::ensureInitialized();
    ErrorQueueGuard clearErrors;
    m_context.reset(EVP_MD_CTX_new());
    EvpPkeyPtr key = loadPublicKey(publicKey);
    // ML-DSA takes the data itself, so it gets no digest; other keys use SHA-256.
    const EVP_MD* digest = keyAlgorithm(key.get()) == kMlDsaAlgorithm ? nullptr : CryptoInitializer::instance().sha256();
    if (!m_context || !key || EVP_DigestVerifyInit(m_context.get(), nullptr, digest, nullptr, key.get()) != 1)
        throw std::logic_error("PrivateKeySignatureVerifier public key could not be loaded");
}

bool PrivateKeySignatureVerifier::verify(const QByteArray& data, const QByteArray& signature) const
{
    ErrorQueueGuard clearErrors;
    EvpMdCtxPtr context(EVP_MD_CTX_new());
    if (!context || !m_context || EVP_MD_CTX_copy_ex(context.get(), m_context.get()) != 1)
        return false;
    // OpenSSL answers 0 for a signature that does not match and may answer negative for other
    // errors; only 1 counts.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            static_cast<size_t>(signature.size()),
                            reinterpret_cast<const unsigned char*>(data.constData()),
                            static_cast<size_t>(data.size()))
        == 1;
}
