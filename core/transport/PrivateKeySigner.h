#pragma once
// One-shot signatures with a private key: SHA-256 for RSA and EC keys, the data itself for
// ML-DSA keys. Prepared once; each sign() works on its own copy of the prepared context, so one
// signer may be used from several threads at once. Movable, not copyable.

#include "core/transport/OpenSslAdapters.h"

#include <QByteArray>

class PrivateKeySigner {
public:
    // Throws std::logic_error "PrivateKeySigner private key could not be loaded" (never with
    // key material in it) when the key does not load.
    explicit PrivateKeySigner(const QByteArray& privateKeyPem);
    PrivateKeySigner(PrivateKeySigner&&) noexcept = default;
    PrivateKeySigner& operator=(PrivateKeySigner&&) noexcept = default;

    // The library's default encoding for the key type (DER ECDSA-Sig-Value for EC keys).
    // Throws std::logic_error when no signature can be made.
    QByteArray sign(const QByteArray& data) const;

private:
    HX::ossl::EvpMdCtxPtr m_context;
};
