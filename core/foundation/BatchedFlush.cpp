#include "core/foundation/BatchedFlush.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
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
    while (!m_paths.isEmpty()) {
        if (!flush())
            m_paths.removeFirst();
    }
}

void BatchedFlush::add(int fd, const QString& path)
{
    if (fd >= 0)
        startWriteback(fd);
    m_paths.append(path);
}

void BatchedFlush::remove(const QString& path)
{
    m_paths.removeAll(path);
}

bool BatchedFlush::flush(QString* failed)
{
    // The writeback of each file was started when it was added; by the first fsync most of the
    // data is on its way, and the journal commit it waits for covers the files after it too.
    while (!m_paths.isEmpty()) {
        const QString path = m_paths.first();
        if (!flushPath(path)) {
            if (failed)
                *failed = path;
            return false;
        }
        m_paths.removeFirst();
        if (observer())
            observer()("flushed", path);
    }
    return true;
}

void BatchedFlush::setObserverForTests(std::function<void(const char*, const QString&)> callback)
{
    observer() = std::move(callback);
}

} // namespace HX
