#include "core/transport/Md5Checksum.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>

QString calculateMD5Checksum(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Failed to open file:" << path;
        return QString();
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    QByteArray buffer(8192, '\0');
    for (;;) {
        const qint64 count = file.read(buffer.data(), buffer.size());
        if (count <= 0)
            break;
        hash.addData(QByteArrayView(buffer.constData(), count));
    }
    return QString::fromLatin1(hash.result().toHex());
}
