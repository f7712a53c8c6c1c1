#include "core/transport/IdentityFiles.h"

#include "core/foundation/Logger.h"
#include "core/foundation/SafeFile.h"
#include "core/transport/CertAndPKey.h"
#include "core/transport/CertificateFunctions.h"
#include "core/transport/KeyGeneration.h"
#include "core/transport/OpenSslAdapters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HX::IdentityFiles {

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool keyMatchesCertificate(const QSslCertificate& certificate, const QSslKey& key)
{
    if (certificate.isNull() || key.isNull())
        return false;
    const QSslKey publicKey = HX::publicKeyFromPrivateKey(key);
    return !publicKey.isNull() && publicKey.toDer() == HX::publicKeyOf(certificate).toDer();
}

// Moves the file to `to` unless something is there already; never replaces, follows or removes
// what is in the way. errno tells why not.
bool renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a new link fails as well when the name is taken.
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    if (::unlink(from.constData()) != 0) {
        const int reason = errno;
        ::unlink(to.constData());
        errno = reason;
        return false;
    }
    return true;
}

} // namespace

QString setAsideUnusable(const QString& path, QString* error)
{
    const QByteArray from = QFile::encodeName(path);
    const QString first = path + QStringLiteral(".unusable");
    int reason = 0;
    // "<file>.unusable", or the first free "<file>.unusable.N" when an earlier one, a folder or a
    // file that cannot be replaced holds that name.
    for (int n = 0; n < kSetAsideNames; ++n) {
        const QString aside = n == 0 ? first : first + QLatin1Char('.') + QString::number(n);
        if (renameNoReplace(from, QFile::encodeName(aside)))
            return aside;
        reason = errno;
        if (reason != EEXIST && reason != ENOTEMPTY && reason != EISDIR)
            break; // the file itself cannot be moved: another name will not help
    }
    setError(error,
             QStringLiteral("%1 cannot be set aside: %2").arg(path, QString::fromLocal8Bit(std::strerror(reason))));
    return QString();
}

bool ensureFolder(const QString& path, QString* error)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) {
        if (!QDir().mkpath(path) || ::chmod(native.constData(), 0755) != 0) {
            setError(error, QStringLiteral("cannot create %1: %2").arg(path, errnoText()));
            return false;
        }
        return true;
    }
    if (!S_ISDIR(st.st_mode)) {
        setError(error, QStringLiteral("%1 is not a folder").arg(path));
        return false;
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        // Others could swap the key or certificate under us: take their write access away.
        LOG_WARN("The identity folder %1 was writable by others (mode %2); fixing it.", path,
                 QString::number(st.st_mode & 07777, 8));
        if (::chmod(native.constData(), (st.st_mode & 07777) & ~(S_IWGRP | S_IWOTH)) != 0) {
            setError(error, QStringLiteral("cannot fix the mode of %1: %2").arg(path, errnoText()));
            return false;
        }
    }
    return true;
}

bool writeFileAtomically(const QString& path, const QByteArray& data, unsigned mode, QString* error)
{
    return HX::SafeFile::write(path, data, static_cast<mode_t>(mode), error);
}

bool writePrivateKey(const QString& path, const QSslKey& key, QString* error)
{
    const QByteArray pem = key.isNull() ? QByteArray() : key.toPem();
    if (pem.isEmpty()) {
        setError(error, QStringLiteral("no key to write"));
        return false;
    }
    return writeFileAtomically(path, pem, 0600, error);
}

bool writeCertificate(const QString& path, const QByteArray& pem, QString* error)
{
    return writeFileAtomically(path, pem, 0644, error);
}

// Qt's readers leave the crypto library's errors about damaged files and replies in the
// thread's queue, where the next TLS call would find them: every reader here clears them.
QSslKey readPrivateKey(const QString& path)
{
    HX::ossl::ErrorQueueGuard clearErrors;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QSslKey();
    return QSslKey(file.readAll(), QSsl::Ec, QSsl::Pem, QSsl::PrivateKey);
}

QSslCertificate readCertificate(const QString& path)
{
    HX::ossl::ErrorQueueGuard clearErrors;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QSslCertificate();
    const QList<QSslCertificate> list = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    return list.isEmpty() ? QSslCertificate() : list.first();
}

bool keyFileUnusable(const QString& path)
{
    return QFileInfo(path).isFile() && readPrivateKey(path).isNull();
}

QByteArray signingRequestForKeyOnDisk(const QString& keyPath, const QString& commonName, QString* error)
{
    if (keyFileUnusable(keyPath)) {
        // Kept, not deleted: what was there may tell why it broke.
        QString why;
        const QString aside = setAsideUnusable(keyPath, &why);
        if (aside.isEmpty()) {
            setError(error, QStringLiteral("the private key in %1 cannot be used and %2").arg(keyPath, why));
            return QByteArray();
        }
        LOG_WARN("The private key %1 cannot be used (damaged or cut short): set aside as %2; a new key is made "
                 "and this device enrols again.",
                 keyPath, aside);
    }
    if (!QFileInfo::exists(keyPath)) {
        const QSslKey key = HX::generatePrivateECKey();
        if (key.isNull()) {
            setError(error, QStringLiteral("cannot make a key pair"));
            return QByteArray();
        }
        if (!writePrivateKey(keyPath, key, error))
            return QByteArray();
    } else if (::chmod(QFile::encodeName(keyPath).constData(), 0600) != 0) {
        LOG_WARN("Cannot set the mode of the private key %1: %2", keyPath, errnoText());
    }
    QFile file(keyPath);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("unable to open existing private key for reading %1.").arg(keyPath));
        return QByteArray();
    }
    const QByteArray csr = HX::generateCerticateSigningRequestFromExistingPrivateKey(commonName, file.readAll());
    if (csr.isEmpty())
        setError(error, QStringLiteral("the private key in %1 cannot sign a request").arg(keyPath));
    return csr;
}

bool replacePair(const QString& keyPath, const QString& certificatePath, const QByteArray& pem,
                 const QSslKey& newKey, QString* error)
{
    HX::ossl::ErrorQueueGuard clearErrors;
    const QList<QSslCertificate> received = QSslCertificate::fromData(pem, QSsl::Pem);
    if (received.isEmpty()) {
        setError(error, QStringLiteral("the reply holds no certificate"));
        return false;
    }
    const QSslKey key = newKey.isNull() ? readPrivateKey(keyPath) : newKey;
    if (!keyMatchesCertificate(received.first(), key)) {
        setError(error, newKey.isNull() ? QStringLiteral("The new certificate received does not match the private key on disk.")
                                        : QStringLiteral("The new certificate received does not match the new private key."));
        return false;
    }
    QByteArray previousKey;
    if (!newKey.isNull()) {
        QFile old(keyPath);
        if (old.open(QIODevice::ReadOnly))
            previousKey = old.readAll();
        if (!writePrivateKey(keyPath, newKey, error))
            return false;
    }
    if (!writeCertificate(certificatePath, pem, error)) {
        if (!newKey.isNull() && !previousKey.isEmpty()) {
            // The old certificate is still in place: so must its key be.
            QString restoreError;
            if (!writeFileAtomically(keyPath, previousKey, 0600, &restoreError))
                LOG_FATAL("Cannot restore the previous private key: %1", restoreError);
        }
        return false;
    }
    return true;
}

} // namespace HX::IdentityFiles
