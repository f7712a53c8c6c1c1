#include "core/platform/ResourceFork.h"

#include "core/foundation/CRC32.h"
#include "core/foundation/Logger.h"

#include <QFileInfo>

namespace HX {

ResourceFork::ResourceFork(const QString& path, QObject* parent)
    : QFile(resourceForkPathForFile(path), parent)
    , ownerPath_(path)
{
}

QString ResourceFork::resourceForkPathForFile(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    return info.path() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".rsrc");
}

quint32 ResourceFork::crc(const QString& path)
{
    QFile fork(resourceForkPathForFile(path));
    if (!fork.open(QIODevice::ReadOnly)) {
        LOG_INFO("ResourceFork::crc: could not open the file %1", path);
        return 0;
    }
    return getCRCFromDevice(&fork);
}

qint64 ResourceFork::size(const QString& path)
{
    const QFileInfo info(resourceForkPathForFile(path));
    return info.exists() ? info.size() : 0;
}

bool ResourceFork::removeFork(const QString& path)
{
    const QString fork = resourceForkPathForFile(path);
    return !QFileInfo::exists(fork) || QFile::remove(fork);
}

} // namespace HX
