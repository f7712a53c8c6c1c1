/*
 * Returns a file's MD5 from the hash verifier, after a trial open that lets an unreadable file be
 * logged.
 */
#include "core/transport/Md5Checksum.h"

#include "core/http/FileHashVerifier.h"

#include <QDebug>
#include <QFile>

QString calculateMD5Checksum(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Failed to open file:" << path;
        return QString();
    }
    file.close();
    return FileHashVerifier::calculateMd5(path);
}
