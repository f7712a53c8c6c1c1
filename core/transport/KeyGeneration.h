#pragma once
// Key pairs and certificate signing requests (PKCS#10). Failures give a null key or empty
// bytes; nothing throws, and the crypto library's error queue is empty on return.

#include <QByteArray>
#include <QSslKey>
#include <QString>

class QIODevice;

namespace HX {

// A new EC private key on prime256v1 (unencrypted PKCS#8 PEM); null on failure.
QSslKey generatePrivateECKey();
// A new ML-DSA-87 private key; null where the crypto library has no ML-DSA.
QSslKey generatePrivateMLDSAKey();

// A PEM signing request for the common name, signed with SHA-256 by the given PEM private key.
QByteArray generateCerticateSigningRequestFromExistingPrivateKey(const QString& commonName,
                                                                 const QByteArray& privateKeyPem);
// A PEM signing request for a new EC key, whose PEM is written to `keyFile` (opened for writing
// by the caller, who also chooses how it is stored: a buffer handed to HX::SafeFile::write with
// mode 0600, for example).
// Empty, with nothing written, when the key or the request cannot be made.
QByteArray generateCertificateSigningRequest(const QString& commonName, QIODevice& keyFile);

} // namespace HX
