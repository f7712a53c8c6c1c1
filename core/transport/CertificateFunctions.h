#pragma once
// Small certificate and key functions. None throws: failures give 0, a null key, empty bytes or
// false, and the crypto library's error queue is empty when they return.

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>

// Whether the certificate's basic constraints mark it as a CA.
bool isCa(const QSslCertificate& certificate);

namespace HX {

// The serial number as a signed 64-bit integer; 0 when it does not fit (or is empty).
qint64 serialFromCertificate(const QSslCertificate& certificate);

// The certificate's public key; a null key when the certificate carries none that the crypto
// library can decode. Use it instead of QSslCertificate::publicKey() on certificates from
// outside: Qt 6.4 dereferences the missing key and crashes.
QSslKey publicKeyOf(const QSslCertificate& certificate);

// The public half of a private key (PEM); a null key when the key cannot be loaded.
QSslKey publicKeyFromPrivateKey(const QSslKey& key);

// SHA-256 of the public key's SubjectPublicKeyInfo DER form, in 64 lower-case hexadecimal
// digits; empty when no public key can be had. Accepts a private or a public key.
QByteArray publicKeySha256(const QSslKey& key);

// Unwraps CMS signed data: the content when the bytes are a DER CMS structure whose signature
// verifies over its content (the signer's certificate chain is not checked here); otherwise the
// bytes unchanged. `wasCms`, when given, tells whether the bytes parsed as CMS at all.
QByteArray removeCMSIfSigned(const QByteArray& bytes, bool* wasCms = nullptr);

} // namespace HX
