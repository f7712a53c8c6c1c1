#pragma once
// The PKI of a test that speaks TLS with the fake management server: a CA, a server certificate
// for loopback and a client certificate, the client's installed as the daemon's identity (its
// certificate file, which the request path checks, and the shared TLS context that every
// connection copies), with the CA also trusted for relays' client certificates.

#include "QtClient/server/ClientSecurity.h"

#include "core/foundation/HXSingleton.h"
#include "core/transport/Security.h"

#include "support/CertFactory.h"
#include "support/TestRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslConfiguration>

#include <gtest/gtest.h>

#include <memory>

namespace hxtest {

// Fails the running test (fatally, so call it under ASSERT_NO_FATAL_FAILURE) when a
// certificate cannot be made or installed. The client certificate carries `clientDnsName`.
inline void makeServerTestIdentity(std::unique_ptr<CertFactory>& factory, IssuedCertificate& ca,
                                   IssuedCertificate& serverCert, IssuedCertificate& clientCert,
                                   const QString& clientDnsName)
{
    factory = std::make_unique<CertFactory>(tempPath(QStringLiteral("pki")));
    ca = factory->createCa(QStringLiteral("Halvex Test CA"));
    ASSERT_FALSE(ca.isNull()) << factory->error().toStdString();
    CertRequest server;
    server.commonName = QStringLiteral("mdm.test");
    server.dnsNames = {QStringLiteral("localhost")};
    server.ipAddresses = {QStringLiteral("127.0.0.1")};
    serverCert = factory->issue(server);
    ASSERT_FALSE(serverCert.isNull()) << factory->error().toStdString();
    clientCert = factory->issue(QStringLiteral("device-under-test"), {clientDnsName}, CertUsage::Client);
    ASSERT_FALSE(clientCert.isNull()) << factory->error().toStdString();

    ClientSecurity* identity = HX::HXSingleton<ClientSecurity>::instance();
    QDir().mkpath(QFileInfo(identity->certificatePath()).absolutePath());
    QFile::remove(identity->certificatePath());
    ASSERT_TRUE(QFile::copy(clientCert.certificatePath, identity->certificatePath()));
    QSslConfiguration& tls = identity->securityContext()->configuration();
    tls.setCaCertificates({ca.certificate()});
    tls.setLocalCertificate(clientCert.certificate());
    tls.setPrivateKey(clientCert.key());
    Security::setCAForClientsCerts({ca.certificate()}, nullptr);
}

} // namespace hxtest
