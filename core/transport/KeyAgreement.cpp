/*
 * Computes a raw elliptic-curve shared secret by loading both toolkit keys into OpenSSL handles
 * and running one derive operation; a failure at any step ends in the same exception.
 */
#include "core/transport/KeyAgreement.h"

#include "core/foundation/qstr.h"
#include "core/transport/CryptoInitializer.h"
#include "core/transport/OpenSslAdapters.h"

#include <stdexcept>

using namespace HX::ossl;

namespace HX {

QByteArray deriveSharedSecret(const QSslKey& privateKey, const QSslKey& peerPublicKey)
{
    CryptoInitializer::ensureInitialized();
    ErrorQueueGuard clearErrors;
    EvpPkeyPtr own = loadPrivateKey(privateKey);
    EvpPkeyPtr peer = loadPublicKey(peerPublicKey);
    EvpPkeyCtxPtr context(own ? EVP_PKEY_CTX_new(own.get(), nullptr) : nullptr);
    // 256 bytes is the ceiling. The first derive call has no output buffer and only reports the
    // length, so a longer secret is refused before anything is written. For P-256 the final resize
    // cuts 256 bytes to 32.
    QByteArray secret(256, '\0');
    size_t length = static_cast<size_t>(secret.size());
    if (!context || !peer || EVP_PKEY_derive_init(context.get()) != 1
        || EVP_PKEY_derive_set_peer(context.get(), peer.get()) != 1
        || EVP_PKEY_derive(context.get(), nullptr, &length) != 1 || length > static_cast<size_t>(secret.size())
        || EVP_PKEY_derive(context.get(), reinterpret_cast<unsigned char*>(secret.data()), &length) != 1)
        throw std::logic_error(qstr("Failed to derive common shared key: %1", errorText()).toStdString());
    secret.resize(static_cast<qsizetype>(length));
    return secret;
}

} // namespace HX
