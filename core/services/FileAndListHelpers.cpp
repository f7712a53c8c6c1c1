#include "core/services/FileAndListHelpers.h"

#include <QFile>

QByteArray dataFromFile(const QString& path, bool* ok)
{
    QFile file(path);
    if (ok)
        *ok = file.exists();
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray bytes = file.readAll();
    // An empty file that opened reads as empty but not null bytes.
    if (bytes.isNull())
        bytes = QByteArray("");
    return bytes;
}

QString firstOf(const QStringList& list)
{
    return list.isEmpty() ? QString() : list.first();
}
