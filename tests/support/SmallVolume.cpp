#include "support/SmallVolume.h"

#include <QDir>
#include <QFile>

#include <sys/mount.h>

namespace hxtest {

SmallVolume::SmallVolume(const QString& folder, const char* size)
    : m_path(QFile::encodeName(folder))
{
    QDir().mkpath(folder);
    const QByteArray options = QByteArray("size=") + size;
    m_mounted = ::mount("tmpfs", m_path.constData(), "tmpfs", 0, options.constData()) == 0;
}

SmallVolume::~SmallVolume()
{
    if (m_mounted)
        ::umount2(m_path.constData(), MNT_DETACH);
}

} // namespace hxtest
