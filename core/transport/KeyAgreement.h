#pragma once

#include <QByteArray>
#include <QSslKey>

namespace HX {

// Elliptic-curve key agreement: the raw shared secret of the own private key and the peer's
// public key (for P-256 the 32-byte x-coordinate), with no further derivation. Throws
// std::logic_error "Failed to derive common shared key: <library error>".
QByteArray deriveSharedSecret(const QSslKey& privateKey, const QSslKey& peerPublicKey);

} // namespace HX
