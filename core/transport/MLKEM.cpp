/*
 * Shares an AES key between two sides by ML-KEM-768 with a signed ciphertext. The receiver
 * generates a key pair and exports the public half as DER. The sender encapsulates to that half,
 * which yields the secret and its ciphertext together, and signs the ciphertext. The receiver
 * checks the signature, then decapsulates with the private key to reach the same secret.
 */
#include "core/transport/MLKEM.h"

#include "core/foundation/qstr.h"
#include "core/transport/CryptoInitializer.h"
#include "core/transport/PrivateKeySignatureVerifier.h"
#include "core/transport/PrivateKeySigner.h"

#include <openssl/x509.h>

#include <stdexcept>

using namespace HX::ossl;

namespace MLKEM {

EvpPkeyPtr generatePrivateKey()
{
    CryptoInitializer::ensureInitialized();
    ErrorQueueGuard clearErrors;
    EvpPkeyCtxPtr context(EVP_PKEY_CTX_new_from_name(nullptr, "ML-KEM-768", nullptr));
    EVP_PKEY* key = nullptr;
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_generate(context.get(), &key) != 1)
        return EvpPkeyPtr();
    return EvpPkeyPtr(key);
}

BioPtr publicDerBIO(EVP_PKEY* key)
{
    ErrorQueueGuard clearErrors;
    BioPtr bio = getBIO(QByteArray());
    // A null key leaves the BIO empty, so publicDerBytes then gives no bytes and publicKey a null
    // handle.
    if (bio && key)
        i2d_PUBKEY_bio(bio.get(), key);
    return bio;
}

QByteArray publicDerBytes(EVP_PKEY* key)
{
    BioPtr bio = publicDerBIO(key);
    return getData(bio.get());
}

EvpPkeyPtr publicKey(EVP_PKEY* key)
{
    ErrorQueueGuard clearErrors;
    // The round trip through DER drops the private half, so the result is an independent handle
    // that holds the public key alone.
    return loadPublicKeyDer(publicDerBytes(key));
}

AESAndCipheredSignedKey generateAESAndCipheredSignedKey(EVP_PKEY* peerPublicKey, const QSslKey& signingKey)
{
    CryptoInitializer::ensureInitialized();
    ErrorQueueGuard clearErrors;
    EvpPkeyCtxPtr context(peerPublicKey ? EVP_PKEY_CTX_new_from_pkey(nullptr, peerPublicKey, nullptr) : nullptr);
    if (!context || EVP_PKEY_encapsulate_init(context.get(), nullptr) != 1)
        throw std::logic_error(qstr("ML-KEM encapsulation init failed: %1", errorText()).toStdString());
    size_t cipheredLength = 0;
    size_t secretLength = 0;
    // With null buffers the call only reports the sizes to allocate: 1088 bytes of ciphertext and
    // 32 of secret for ML-KEM-768.
    if (EVP_PKEY_encapsulate(context.get(), nullptr, &cipheredLength, nullptr, &secretLength) != 1)
        throw std::logic_error(qstr("ML-KEM getting lengths failed: %1", errorText()).toStdString());
    AESAndCipheredSignedKey result;
    result.cipheredKey.resize(static_cast<qsizetype>(cipheredLength));
    result.aesKey.resize(static_cast<qsizetype>(secretLength));
    if (EVP_PKEY_encapsulate(context.get(), reinterpret_cast<unsigned char*>(result.cipheredKey.data()),
                             &cipheredLength, reinterpret_cast<unsigned char*>(result.aesKey.data()), &secretLength)
        != 1)
        throw std::logic_error(qstr("ML-KEM encapsulation failed: %1", errorText()).toStdString());
    // The second call rewrites both lengths with what it produced, and the arrays are trimmed to
    // match.
    result.cipheredKey.resize(static_cast<qsizetype>(cipheredLength));
    result.aesKey.resize(static_cast<qsizetype>(secretLength));
    // Only the ciphertext is signed. aesKey is the secret itself and has to stay on this side;
    // sending it with the other two fields would defeat the encapsulation.
    result.signature = PrivateKeySigner(signingKey.toPem()).sign(result.cipheredKey);
    return result;
}

QByteArray decapsulateAESKey(EVP_PKEY* privateKey, const QSslKey& peerVerifyingKey, const QByteArray& cipheredKey,
                             const QByteArray& signature)
{
    CryptoInitializer::ensureInitialized();
    ErrorQueueGuard clearErrors;
    // This check has to come first. ML-KEM does not report an altered ciphertext of the right
    // length: decapsulation succeeds with a different secret, so the signature is what exposes the
    // change.
    if (!PrivateKeySignatureVerifier(peerVerifyingKey).verify(cipheredKey, signature))
        throw std::runtime_error("ML-KEM failed to check signature of ciphered AES key");
    EvpPkeyCtxPtr context(privateKey ? EVP_PKEY_CTX_new_from_pkey(nullptr, privateKey, nullptr) : nullptr);
    if (!context || EVP_PKEY_decapsulate_init(context.get(), nullptr) != 1)
        throw std::logic_error("ML-KEM decapsulation init failed");
    const unsigned char* in = reinterpret_cast<const unsigned char*>(cipheredKey.constData());
    size_t secretLength = 0;
    if (EVP_PKEY_decapsulate(context.get(), nullptr, &secretLength, in, static_cast<size_t>(cipheredKey.size())) != 1)
        throw std::logic_error("ML-KEM getting secret length failed");
    // The buffer is sized from the length query above, since the decapsulating call writes through
    // a raw pointer.
    QByteArray secret(static_cast<qsizetype>(secretLength), '\0');
    if (EVP_PKEY_decapsulate(context.get(), reinterpret_cast<unsigned char*>(secret.data()), &secretLength, in,
                             static_cast<size_t>(cipheredKey.size()))
        != 1)
        throw std::runtime_error("ML-KEM decapsulation failed (Invalid ciphertext or key)");
    secret.resize(static_cast<qsizetype>(secretLength));
    return secret;
}

} // namespace MLKEM
