#include "portal/src/services/PListConfigurationWatch.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace {

qint64 inodeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return qint64(st.st_ino);
}

} // namespace

PListConfigurationWatch::PListConfigurationWatch(const QString& filePath, std::function<HxcldAppConfiguration()> read)
    : m_path(filePath), m_read(std::move(read))
{
    m_watcher.addPath(QFileInfo(m_path).absolutePath());
    watchFile();
    const QFileInfo info(m_path);
    m_existed = info.exists();
    m_modified = info.lastModified();
    m_size = info.exists() ? info.size() : -1;
    m_inode = inodeOf(m_path);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &PListConfigurationWatch::onFolderChanged);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &PListConfigurationWatch::onFileChanged);
}

void PListConfigurationWatch::watchFile()
{
    if (QFileInfo::exists(m_path) && !m_watcher.files().contains(m_path))
        m_watcher.addPath(m_path);
}

void PListConfigurationWatch::onFolderChanged()
{
    const QFileInfo info(m_path);
    const bool exists = info.exists();
    const qint64 inode = inodeOf(m_path);
    const bool changed = exists != m_existed || (exists && (info.lastModified() != m_modified || info.size() != m_size
                                                            || inode != m_inode));
    if (changed)
        deliver();
}

void PListConfigurationWatch::onFileChanged(const QString& path)
{
    if (path == m_path)
        deliver();
}

void PListConfigurationWatch::deliver()
{
    // A file replaced by a rename is a new file: watch that one.
    watchFile();
    const QFileInfo info(m_path);
    m_existed = info.exists();
    m_modified = info.lastModified();
    m_size = m_existed ? info.size() : -1;
    m_inode = inodeOf(m_path);
    Q_EMIT updated(m_read());
}
