#include "core/foundation/BatchedFlush.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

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

// One early flush at a time, on a thread of its own; one asked for while another runs is not
// queued (the next slice asks again).
class BatchedFlush::EarlyFlusher {
public:
    EarlyFlusher()
        : m_thread([this] { run(); })
    {
    }
    ~EarlyFlusher()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    // Hands over a duplicate of fd, so that the file may be closed meanwhile.
    bool start(int fd, const QString& path)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_busy)
            return false;
        const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (own < 0)
            return false;
        m_fd = own;
        m_path = path;
        m_busy = true;
        m_changed.notify_all();
        return true;
    }

    void waitUntilIdle()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_busy; });
    }

    // Whether an early flush of the file failed, and why: its data is not durable then, and a
    // later flush on another descriptor would not say so.
    bool failedFor(const QString& path, int* error) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto failed = m_failed.find(path);
        if (failed == m_failed.end())
            return false;
        *error = failed->second;
        return true;
    }
    void forget(const QString& path)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_failed.erase(path);
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stopping || m_fd >= 0; });
            if (m_fd < 0)
                return;
            const int fd = m_fd;
            const QString path = m_path;
            lock.unlock();
            const bool ok = flushFileData(fd);
            const int error = errno;
            ::close(fd);
            if (ok && observer())
                observer()("early", path);
            lock.lock();
            if (!ok)
                m_failed.emplace(path, error);
            m_fd = -1;
            m_busy = false;
            m_changed.notify_all();
        }
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_fd = -1;
    QString m_path;
    bool m_busy = false;
    bool m_stopping = false;
    std::map<QString, int> m_failed; // path, errno
    std::thread m_thread; // last: started once the rest is set up
};

BatchedFlush::BatchedFlush() = default;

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
    // A large file's tail goes early too, while the next file comes.
    if (fd >= 0 && fd == m_growing && m_early && m_early->start(fd, path))
        m_sinceEarly = 0;
    m_growing = -1;
    m_files.push_back({path, known ? info.st_dev : dev_t(0)});
    if (known && !m_volumes.count(info.st_dev)) {
        const int volume = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (volume >= 0)
            m_volumes[info.st_dev] = volume;
    }
}

void BatchedFlush::written(int fd, const QString& path, qint64 bytes)
{
    startWriteback(fd);
    m_growing = fd;
    m_sinceEarly += bytes;
    if (m_sinceEarly < kEarlyFlushBytes)
        return;
    if (!m_early)
        m_early = std::make_unique<EarlyFlusher>();
    if (m_early->start(fd, path))
        m_sinceEarly = 0;
}

void BatchedFlush::remove(const QString& path)
{
    if (m_early)
        m_early->forget(path);
    m_files.erase(std::remove_if(m_files.begin(), m_files.end(), [&](const Listed& file) { return file.path == path; }),
                  m_files.end());
}

bool BatchedFlush::flush(QString* failed)
{
    if (m_early)
        m_early->waitUntilIdle();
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
        int earlyError = 0;
        // A file whose file system could not be flushed as a whole is flushed on its own, which
        // also names the file that cannot be made durable.
        const bool durable = !(m_early && m_early->failedFor(it->path, &earlyError))
            && ((volume != flushed.end() && volume->second) || flushPath(it->path));
        if (earlyError)
            errno = earlyError;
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
