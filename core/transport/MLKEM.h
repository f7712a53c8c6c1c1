#pragma once
// ML-KEM-768 key encapsulation with a signature over the ciphertext. Built on the crypto
// library's name-based interface: where the library has no ML-KEM, key generation gives null and
// the other steps throw.

#include "core/transport/OpenSslAdapters.h"

#include <QByteArray>
#include <QSslKey>

namespace MLKEM {

struct AESAndCipheredSignedKey {
    QByteArray aesKey;      // the encapsulated shared secret (32 bytes)
    QByteArray cipheredKey; // the encapsulation ciphertext (1088 bytes)
    QByteArray signature;   // signature of cipheredKey by the own signing key
};

// A new ML-KEM-768 key pair; null when generation fails.
HX::ossl::EvpPkeyPtr generatePrivateKey();
HX::ossl::BioPtr publicDerBIO(EVP_PKEY* key);
QByteArray publicDerBytes(EVP_PKEY* key);
HX::ossl::EvpPkeyPtr publicKey(EVP_PKEY* key);

// Throws std::logic_error when encapsulation fails, and what PrivateKeySigner throws.
AESAndCipheredSignedKey generateAESAndCipheredSignedKey(EVP_PKEY* peerPublicKey, const QSslKey& signingKey);

// Checks the signature first (std::runtime_error "ML-KEM failed to check signature of ciphered
// AES key"), then decapsulates.
QByteArray decapsulateAESKey(EVP_PKEY* privateKey, const QSslKey& peerVerifyingKey, const QByteArray& cipheredKey,
                             const QByteArray& signature);

} // namespace MLKEM
