#include "core/foundation/SafeFile.h"

#include "core/foundation/Logger.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HX::SafeFile {
namespace {

std::atomic<StepHook> s_stepHook{nullptr};

void step(const char* name)
{
    if (StepHook hook = s_stepHook.load(std::memory_order_relaxed))
        hook(name);
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// The file a write at path lands in: path itself, or the end of the chain of links there,
// whether or not that end exists yet.
bool resolveLinks(QByteArray path, QByteArray& target, int& error)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = path;
            return true;
        }
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(path.constData(), buffer, sizeof buffer);
        if (n < 0) {
            error = errno;
            return false;
        }
        const QByteArray link(buffer, n);
        path = link.startsWith('/') ? link : folderOf(path) + '/' + link;
    }
    error = ELOOP;
    return false;
}

QByteArray temporaryName(const QByteArray& target)
{
    thread_local std::mt19937_64 random{std::random_device{}()};
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : target.left(slash + 1);
    const QByteArray name = slash < 0 ? target : target.mid(slash + 1);
    return folder + '.' + name + '.' + QByteArray::number(quint64(random()), 36) + ".tmp";
}

bool writeAll(int fd, const QByteArray& data)
{
    // In pieces, each its own step, so a crash in the middle of the data can be shown.
    constexpr qsizetype kPiece = 1 << 16;
    qsizetype done = 0;
    while (done < data.size()) {
        step("write");
        const ssize_t n = ::write(fd, data.constData() + done, size_t(std::min(kPiece, data.size() - done)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

void setStepHookForTest(StepHook hook)
{
    s_stepHook.store(hook, std::memory_order_relaxed);
}

bool write(const QString& path, const QByteArray& data, mode_t mode, QString* error)
{
    if (path.isEmpty()) {
        setError(error, QStringLiteral("no file name"));
        return false;
    }
    QByteArray target;
    int failure = 0;
    if (!resolveLinks(QFile::encodeName(path), target, failure)) {
        setError(error, QStringLiteral("cannot follow the link %1: %2").arg(path, errnoText(failure)));
        return false;
    }
    struct stat existing {};
    const bool replacing = ::stat(target.constData(), &existing) == 0;
    if (replacing && S_ISDIR(existing.st_mode)) {
        setError(error, QStringLiteral("cannot write %1: it is a folder").arg(path));
        return false;
    }

    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = temporaryName(target);
        step("open");
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode & 07777);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        setError(error, QStringLiteral("cannot create a temporary file beside %1: %2").arg(path, errnoText(errno)));
        return false;
    }

    bool ok = true;
    step("fchmod");
    // The umask may have narrowed the mode given at creation.
    if (::fchmod(fd, mode & 07777) != 0)
        ok = false;
    if (ok && replacing && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())) {
        step("fchown");
        // Keeping the owner needs the right to give files away; without it the file is ours.
        [[maybe_unused]] const int ignored = ::fchown(fd, existing.st_uid, existing.st_gid);
    }
    ok = ok && writeAll(fd, data);
    if (ok) {
        step("fsync");
        ok = ::fsync(fd) == 0;
    }
    int reason = ok ? 0 : errno;
    step("close");
    if (::close(fd) != 0 && ok) {
        ok = false;
        reason = errno;
    }
    if (ok) {
        step("rename");
        if (::rename(temporary.constData(), target.constData()) != 0) {
            ok = false;
            reason = errno;
        }
    }
    if (!ok) {
        ::unlink(temporary.constData());
        setError(error, QStringLiteral("cannot write %1: %2").arg(path, errnoText(reason)));
        return false;
    }

    // The rename is only durable once the folder's entry is on disk too.
    step("open folder");
    const int folder = ::open(folderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        step("fsync folder");
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

mode_t modeOf(const QString& path, mode_t fallback)
{
    struct stat existing {};
    if (::stat(QFile::encodeName(path).constData(), &existing) != 0)
        return fallback;
    return existing.st_mode & 07777;
}

ReadStatus read(const QString& path, QByteArray& data, QString* error)
{
    data.clear();
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int reason = errno;
        setError(error, QStringLiteral("cannot open %1: %2").arg(path, errnoText(reason)));
        return reason == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            data.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int reason = errno;
            ::close(fd);
            data.clear();
            setError(error, QStringLiteral("cannot read %1: %2").arg(path, errnoText(reason)));
            return ReadStatus::Unreadable;
        }
        break;
    }
    ::close(fd);
    return ReadStatus::Ok;
}

QString keepAside(const QString& path)
{
    const QString aside = path + QStringLiteral(".corrupt");
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0) {
        LOG_WARN("[SafeFile::keepAside] cannot keep %1 aside as %2: %3", path, aside, errnoText(errno));
        return QString();
    }
    LOG_WARN("[SafeFile::keepAside] kept the unusable file %1 aside as %2", path, aside);
    return aside;
}

} // namespace HX::SafeFile
