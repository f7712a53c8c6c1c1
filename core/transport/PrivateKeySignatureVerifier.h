#pragma once
// Verifies signatures made by PrivateKeySigner, with a public key. Prepared once; verify() may
// be called from several threads at once. Movable, not copyable.

#include "core/transport/OpenSslAdapters.h"

#include <QByteArray>
#include <QSslKey>

class PrivateKeySignatureVerifier {
public:
    // Throws std::logic_error "PrivateKeySignatureVerifier public key could not be loaded" when
    // the key is no public key.
    explicit PrivateKeySignatureVerifier(const QSslKey& publicKey);
    PrivateKeySignatureVerifier(PrivateKeySignatureVerifier&&) noexcept = default;
    PrivateKeySignatureVerifier& operator=(PrivateKeySignatureVerifier&&) noexcept = default;

    // False for a wrong or malformed signature; never throws.
    bool verify(const QByteArray& data, const QByteArray& signature) const;

private:
    HX::ossl::EvpMdCtxPtr m_context;
};
