#pragma once
// The device identity's files: the folder that holds them, the private key (mode 0600 from the
// moment it exists), the client certificate (0644) and the accepted pair after a renewal. Every
// write goes to a temporary file in the same folder, created with its final mode, flushed to
// disk and renamed over the old file, so a crash leaves either the old or the new file whole.
// A signing request is only ever made for a key that is on disk, and a received certificate
// replaces the working pair only when it carries the key that will sit beside it.

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace HX::IdentityFiles {

// Creates the folder (and missing parents) with mode 0755. An existing folder that group or
// others may write to gets those write bits removed; false (with the reason) when it is not a
// folder or its mode cannot be fixed.
bool ensureFolder(const QString& path, QString* error = nullptr);

// Replaces the file with the data through the crash-safe writer (HX::SafeFile::write).
bool writeFileAtomically(const QString& path, const QByteArray& data, unsigned mode, QString* error = nullptr);

bool writePrivateKey(const QString& path, const QSslKey& key, QString* error = nullptr);
bool writeCertificate(const QString& path, const QByteArray& pem, QString* error = nullptr);

// The names tried for a file set aside: "<file>.unusable", then "<file>.unusable.1" and on.
inline constexpr int kSetAsideNames = 100;

// Moves an unusable file out of the way, to "<file>.unusable" or, when that name is taken (an
// earlier one, a folder, a file that cannot be replaced), the first free "<file>.unusable.N".
// Nothing in the way is replaced, followed or removed. The name it went to, or empty (with the
// reason) when it could not be moved.
QString setAsideUnusable(const QString& path, QString* error = nullptr);

// A PEM signing request for the common name. With no key file, or one that holds no usable
// key (damaged, cut short), a new key pair is made and written first; an unusable file is kept
// aside (setAsideUnusable) and logged. The request is built
// from the bytes read back from the file, so it is empty (and nothing should be sent) whenever
// the key did not reach the disk.
QByteArray signingRequestForKeyOnDisk(const QString& keyPath, const QString& commonName, QString* error = nullptr);

// True when the file is there but holds no private key that can be used: a device with such a
// key can neither prove who it is nor ask for a certificate, so it has to enrol with a new one.
bool keyFileUnusable(const QString& path);

// Installs a renewed certificate: `pem` must hold a certificate whose public key belongs to
// `newKey` (or, when that is null, to the key now in the key file). A new key is written before
// the certificate; should the certificate then fail to be written, the previous key is put
// back. False, with both files untouched, when the reply does not fit.
bool replacePair(const QString& keyPath, const QString& certificatePath, const QByteArray& pem,
                 const QSslKey& newKey, QString* error = nullptr);

QSslKey readPrivateKey(const QString& path);
QSslCertificate readCertificate(const QString& path);

} // namespace HX::IdentityFiles
