/*
 * Keeps the default identity as PEM bytes behind one mutex and builds the Qt objects anew for each
 * caller. Setting it replaces both parts under a single lock, and objects handed out earlier keep
 * their old content.
 */
#include "core/transport/DefaultDravikIdentity.h"

#include <QMutex>
#include <QMutexLocker>

namespace HX {
namespace {

struct DefaultIdentity {
    QMutex mutex;
    QByteArray certificatePem;
    QByteArray keyPem;
};

DefaultIdentity& defaultIdentity()
{
    static DefaultIdentity identity;
    return identity;
}

} // namespace

void setDefaultDravikIdentity(const QByteArray& certificatePem, const QByteArray& rsaKeyPem)
{
    DefaultIdentity& identity = defaultIdentity();
    QMutexLocker lock(&identity.mutex);
    identity.certificatePem = certificatePem;
    identity.keyPem = rsaKeyPem;
}

QSslCertificate defaultDravikCertificate()
{
    DefaultIdentity& identity = defaultIdentity();
    QMutexLocker lock(&identity.mutex);
    return identity.certificatePem.isEmpty() ? QSslCertificate() : QSslCertificate(identity.certificatePem, QSsl::Pem);
}

CertAndPKey defaultDravikCertAndPKey()
{
    // Fetched before the lock below is taken: defaultDravikCertificate() locks the same mutex,
    // which is not recursive, so calling it with the lock held would deadlock.
    const QSslCertificate certificate = defaultDravikCertificate();
    DefaultIdentity& identity = defaultIdentity();
    QMutexLocker lock(&identity.mutex);
    if (certificate.isNull() || identity.keyPem.isEmpty())
        return CertAndPKey();
    return CertAndPKey(certificate, QSslKey(identity.keyPem, QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey));
}

} // namespace HX
