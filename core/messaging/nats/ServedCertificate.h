#pragma once
// The certificate a bus node serves, read by a handshake of our own, and its check against
// the revocation lists that travel with the CA text. nats.c reads only the certificates of
// that text and never applies the lists, so a revoked node would otherwise be accepted.

#include <QByteArray>
#include <QSslCertificate>
#include <QString>

#include <chrono>
#include <optional>

namespace msg::nats {

// Connects to the node of `url` ("tls://host:port"), reads its greeting, upgrades to TLS with
// the client certificate and key, and returns the node's certificate; nullopt when that
// fails within `timeout`. Blocks the calling thread.
std::optional<QSslCertificate> servedCertificate(const QString& url, const QByteArray& clientCertificatePem,
                                                 const QByteArray& clientKeyPem, std::chrono::milliseconds timeout);

// Whether a PEM revocation list inside `trustedText` lists the certificate.
bool revokedByListsIn(const QByteArray& trustedText, const QSslCertificate& certificate);

} // namespace msg::nats
