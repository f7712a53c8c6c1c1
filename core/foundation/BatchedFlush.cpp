#include "core/foundation/BatchedFlush.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HX {

namespace {

std::function<void(const char*, const QString&)>& observer()
{
    static std::function<void(const char*, const QString&)> instance;
    return instance;
}

bool flushPath(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    int result;
    do
        result = ::fsync(fd);
    while (result != 0 && errno == EINTR);
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return result == 0;
}

} // namespace

BatchedFlush::~BatchedFlush()
{
    if (!flush()) {
        // Each file's own flush still saves what can be saved.
        for (const Listed& file : m_files)
            flushPath(file.path);
    }
    closeVolumes();
}

void BatchedFlush::add(int fd, const QString& path)
{
    struct stat info {};
    const bool known = fd >= 0 ? ::fstat(fd, &info) == 0 : ::lstat(QFile::encodeName(path).constData(), &info) == 0;
    if (fd >= 0)
        startWriteback(fd);
    m_files.push_back({path, known ? info.st_dev : dev_t(0)});
    if (known && !m_volumes.count(info.st_dev)) {
        const int volume = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (volume >= 0)
            m_volumes[info.st_dev] = volume;
    }
}

void BatchedFlush::remove(const QString& path)
{
    m_files.erase(std::remove_if(m_files.begin(), m_files.end(), [&](const Listed& file) { return file.path == path; }),
                  m_files.end());
}

bool BatchedFlush::flush(QString* failed)
{
    if (m_files.empty()) {
        closeVolumes();
        return true;
    }
    std::map<dev_t, bool> flushed;
    for (const auto& [device, fd] : m_volumes)
        flushed[device] = flushFileSystem(fd);
    int error = 0;
    for (auto it = m_files.begin(); it != m_files.end();) {
        const auto volume = flushed.find(it->device);
        // A file whose file system could not be flushed as a whole is flushed on its own, which
        // also names the file that cannot be made durable.
        const bool durable = (volume != flushed.end() && volume->second) || flushPath(it->path);
        if (!durable) {
            if (!error) {
                error = errno;
                if (failed)
                    *failed = it->path;
            }
            ++it;
            continue;
        }
        if (observer())
            observer()("flushed", it->path);
        it = m_files.erase(it);
    }
    if (error) {
        errno = error;
        return false;
    }
    closeVolumes();
    return true;
}

void BatchedFlush::closeVolumes()
{
    for (const auto& [device, fd] : m_volumes)
        ::close(fd);
    m_volumes.clear();
}

void BatchedFlush::setObserverForTests(std::function<void(const char*, const QString&)> callback)
{
    observer() = std::move(callback);
}

} // namespace HX
