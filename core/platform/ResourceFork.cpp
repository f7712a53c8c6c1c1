#include "core/platform/ResourceFork.h"

#include "core/foundation/CRC32.h"

#include <QFileInfo>

namespace HX {

ResourceFork::ResourceFork(const QString& path, QObject* parent)
    : QFile(forkPath(path), parent)
    , ownerPath_(path)
{
}

QString ResourceFork::forkPath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    return info.path() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".rsrc");
}

quint32 ResourceFork::crc(const QString& path)
{
    return getCRC32FromFileAtPath(forkPath(path));
}

qint64 ResourceFork::size(const QString& path)
{
    const QFileInfo info(forkPath(path));
    return info.exists() ? info.size() : 0;
}

bool ResourceFork::removeFork(const QString& path)
{
    const QString fork = forkPath(path);
    return !QFileInfo::exists(fork) || QFile::remove(fork);
}

} // namespace HX
