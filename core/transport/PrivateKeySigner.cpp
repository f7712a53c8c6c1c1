/*
 * Loads a PEM private key into a signing context once, then has sign() copy that context, sign the
 * data in one call and cut the result to its real length.
 */
#include "core/transport/PrivateKeySigner.h"

#include "core/foundation/qstr.h"
#include "core/transport/CryptoInitializer.h"

#include <stdexcept>

using namespace HX::ossl;

PrivateKeySigner::PrivateKeySigner(const QByteArray& privateKeyPem)
{
    CryptoInitializer::ensureInitialized();
    ErrorQueueGuard clearErrors;
    m_context.reset(EVP_MD_CTX_new());
    EvpPkeyPtr key = loadPrivateKey(privateKeyPem);
    const EVP_MD* digest = keyAlgorithm(key.get()) == kMlDsaAlgorithm ? nullptr : CryptoInitializer::instance().sha256();
    if (!m_context || !key || EVP_DigestSignInit(m_context.get(), nullptr, digest, nullptr, key.get()) != 1)
        throw std::logic_error("PrivateKeySigner private key could not be loaded");
}

QByteArray PrivateKeySigner::sign(const QByteArray& data) const
{
    ErrorQueueGuard clearErrors;
    EvpMdCtxPtr context(EVP_MD_CTX_new());
    // A moved-from signer has no context left and ends here with an exception.
    if (!context || !m_context || EVP_MD_CTX_copy_ex(context.get(), m_context.get()) != 1)
        throw std::logic_error(qstr("Failed to sign data with private key %1", errorText()).toStdString());
    // length goes in as the room available, 8192, and comes back as the bytes written: 256 for a
    // 2048-bit RSA key, so the rest is cut off below.
    QByteArray signature(8192, '\0');
    size_t length = static_cast<size_t>(signature.size());
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(data.constData()), static_cast<size_t>(data.size()))
        != 1)
        throw std::logic_error(qstr("Failed to sign data with private key %1", errorText()).toStdString());
    signature.resize(static_cast<qsizetype>(length));
    return signature;
}
