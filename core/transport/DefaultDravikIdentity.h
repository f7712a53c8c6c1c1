#pragma once
// The relay's default TLS identity. Certificate and key are settings of the relay installation:
// the serving program supplies them at start-up; nothing is built in. Thread-safe.

#include "core/transport/CertAndPKey.h"

#include <QByteArray>
#include <QSslCertificate>

namespace HX {

// Installs the PEM certificate and the PEM RSA private key (PKCS#1) of the default identity.
void setDefaultDravikIdentity(const QByteArray& certificatePem, const QByteArray& rsaKeyPem);

// Null until an identity is supplied.
QSslCertificate defaultDravikCertificate();
// Leaf certificate and RSA key, empty chain, kind 0; empty until an identity is supplied.
CertAndPKey defaultDravikCertAndPKey();

} // namespace HX
