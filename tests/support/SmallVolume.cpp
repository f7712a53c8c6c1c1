/*
 * Mounts a size-limited tmpfs over a folder for as long as the object lives, so that a test can
 * run out of space after a few writes. The constructor keeps the result of the mount, and the
 * remount and the unmount are skipped when it failed.
 */
#include "support/SmallVolume.h"

#include <QDir>
#include <QFile>

#include <sys/mount.h>
#include <sys/statvfs.h>

namespace hxtest {

SmallVolume::SmallVolume(const QString& folder, const char* size)
    : m_path(QFile::encodeName(folder))
    , m_size(size)
{
    QDir().mkpath(folder);
    const QByteArray options = QByteArray("size=") + size;
    m_mounted = ::mount("tmpfs", m_path.constData(), "tmpfs", 0, options.constData()) == 0;
}

bool SmallVolume::setReadOnly(bool readOnly)
{
    const QByteArray options = QByteArray("size=") + m_size;
    return m_mounted
        && ::mount("tmpfs", m_path.constData(), "tmpfs", MS_REMOUNT | (readOnly ? MS_RDONLY : 0), options.constData())
        == 0;
}

bool SmallVolume::fill(const QString& name, qint64 leave)
{
    QFile filler(QFile::decodeName(m_path) + QLatin1Char('/') + name);
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    struct statvfs st { };
    if (::statvfs(m_path.constData(), &st) != 0)
        return false;
    const qint64 block = qint64(st.f_frsize);
    qint64 toWrite = (qint64(st.f_bavail) * block - leave) / block * block;
    const QByteArray chunk(int(block), 'f');
    // Each chunk is flushed, as QFile would otherwise buffer it and a full volume would go
    // unnoticed. Running out of space ends the loop and still counts as success.
    while (toWrite > 0 && filler.write(chunk) == chunk.size() && filler.flush())
        toWrite -= block;
    return true;
}

SmallVolume::~SmallVolume()
{
    if (m_mounted)
        ::umount2(m_path.constData(), MNT_DETACH);
}

} // namespace hxtest
