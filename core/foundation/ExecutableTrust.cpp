/*
 * Decides whether an executable can be changed by another account, by walking its path from "/"
 * one component at a time and judging the owner and mode of each entry met, links included.
 * Folders stay open on a stack, and each next entry is opened relative to the top one, so what was
 * judged is what the walk goes on from. Results are reasons: nullopt means accepted, a text says
 * why not. On success the folder holding the file passes, still open, to the TrustedExecutable,
 * which closes it.
 */
#include "core/foundation/ExecutableTrust.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>
#include <utility>
#include <vector>

namespace HX {
namespace {

// As the kernel: more links than this on one walk is a loop.
constexpr int kMaxLinks = 40;
// Folders held open on the way down (for ".." in a link's text).
constexpr int kMaxDepth = 256;

// The effective user counts, not the real one, so the verdict can differ between a process running
// as root and one that is not.
bool trustedOwner(uid_t uid)
{
    return uid == 0 || uid == ::geteuid();
}

// Another account may write what is writable for others, or for a group other than root's.
bool writableByOthers(const struct stat& info)
{
    return (info.st_mode & S_IWOTH) != 0 || ((info.st_mode & S_IWGRP) != 0 && info.st_gid != 0);
}

QString ownerText(const struct stat& info)
{
    // The mask drops the file type bits; the rest is four octal digits, such as "0755" or "1777".
    return QStringLiteral("owner %1, mode %2").arg(info.st_uid).arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
}

// Mode 1777 passes because of the sticky bit and 0777 does not; 0775 passes with group 0 and fails
// with any other group. Ownership is checked first, since an owner can change the mode at will.
std::optional<QString> judgeFolder(const QString& path, const struct stat& info)
{
    if (!trustedOwner(info.st_uid))
        return QStringLiteral("\"%1\" belongs to another account (%2)").arg(path, ownerText(info));
    // Others may add entries to a sticky folder but not remove or rename a trusted account's.
    if (writableByOthers(info) && (info.st_mode & S_ISVTX) == 0)
        return QStringLiteral("\"%1\" is writable by other accounts (%2)").arg(path, ownerText(info));
    return std::nullopt;
}

// Sole owner of a descriptor: declaring the moves removes the copies, so no descriptor is closed
// twice. -1 means none.
class Fd {
public:
    explicit Fd(int fd = -1)
        : m_fd(fd)
    { }
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    { }
    Fd& operator=(Fd&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

struct Place {
    Fd fd;
    QString path;
};

// The root already ends in "/", so "usr" below it gives "/usr", not "//usr".
QString childPath(const QString& folder, const QByteArray& name)
{
    return (folder == QLatin1String("/") ? folder : folder + QLatin1Char('/')) + QFile::decodeName(name);
}

// Empty parts vanish: "/usr//bin/" gives "usr" and "bin", and "/" gives nothing. "." and ".." stay
// in for walk() to handle.
std::deque<QByteArray> components(const QByteArray& text)
{
    std::deque<QByteArray> parts;
    for (const QByteArray& part : text.split('/'))
        if (!part.isEmpty())
            parts.push_back(part);
    return parts;
}

QString errnoText() { return QString::fromLocal8Bit(::strerror(errno)); }

// The walk: on success the folder that holds the file (open), its name there and the path it
// resolved to.
std::optional<QString> walk(const QString& path, int& folderOut, QByteArray& nameOut, QString& resolvedOut)
{
    // A relative path is taken from "/", not from the working directory.
    const QByteArray given = QFile::encodeName(QDir::cleanPath(QDir(QDir::rootPath()).absoluteFilePath(path)));
    std::vector<Place> stack;
    // Used at the start and again for each absolute link. Clearing the stack closes the folders
    // held so far; afterwards the root is its bottom entry.
    auto openRoot = [&stack]() -> std::optional<QString> {
        stack.clear();
        // O_PATH gives a handle for fstat() and openat() without needing read permission on the
        // folder.
        Fd root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat info {};
        if (root.get() < 0 || ::fstat(root.get(), &info) != 0)
            return QStringLiteral("\"/\" cannot be read");
        if (std::optional<QString> why = judgeFolder(QStringLiteral("/"), info))
            return why;
        stack.push_back({std::move(root), QStringLiteral("/")});
        return std::nullopt;
    };
    if (std::optional<QString> why = openRoot())
        return why;

    std::deque<QByteArray> rest = components(given);
    if (rest.empty())
        return QStringLiteral("\"/\" is not a regular file");
    int links = 0;
    while (!rest.empty()) {
        const QByteArray part = rest.front();
        rest.pop_front();
        if (part == ".")
            continue;
        if (part == "..") {
            // The root stays on the stack, as ".." in "/" is "/" itself. Going up needs no new
            // check, because the folder below was judged when it was pushed.
            if (stack.size() > 1)
                stack.pop_back();
            continue;
        }
        // A reference into the stack, invalid after openRoot() or push_back(); the path in where
        // is a copy and outlives both.
        const Place& here = stack.back();
        const QString where = childPath(here.path, part);
        // With O_NOFOLLOW a link is opened as itself, so the fstat() below judges the link and not
        // its target.
        Fd entry(::openat(here.fd.get(), part.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat info { };
        if (entry.get() < 0 || ::fstat(entry.get(), &info) != 0)
            return QStringLiteral("\"%1\" cannot be read: %2").arg(where, errnoText());
        if (!trustedOwner(info.st_uid))
            return QStringLiteral("\"%1\" belongs to another account (%2)").arg(where, ownerText(info));
        if (S_ISLNK(info.st_mode)) {
            // Trusted, in a folder no other account can change: its text cannot change either.
            if (++links > kMaxLinks)
                return QStringLiteral("\"%1\" leads through too many links").arg(QFile::decodeName(given));
            char target[PATH_MAX];
            // The empty name reads the very link that was judged. The result has no terminating
            // zero, and a length that fills the buffer may be cut short, so it is refused.
            const ssize_t length = ::readlinkat(entry.get(), "", target, sizeof target);
            if (length <= 0 || length >= ssize_t(sizeof target))
                return QStringLiteral("\"%1\" cannot be read: %2").arg(where, errnoText());
            const QByteArray text(target, length);
            // The link's parts go before what is left: at "/usr/local/bin" linking to "../lib/x"
            // with "tool" to come, rest becomes "..", "lib", "x", "tool" and leads to
            // "/usr/lib/x/tool". A relative text starts from the link's own folder, which is still
            // on top of the stack.
            std::deque<QByteArray> followed = components(text);
            followed.insert(followed.end(), rest.begin(), rest.end());
            rest = std::move(followed);
            if (text.startsWith('/')) {
                if (std::optional<QString> why = openRoot())
                    return why;
            }
            continue;
        }
        if (rest.empty()) {
            // The file itself.
            if (writableByOthers(info))
                return QStringLiteral("\"%1\" is writable by other accounts (%2)").arg(where, ownerText(info));
            if (!S_ISREG(info.st_mode))
                return QStringLiteral("\"%1\" is not a regular file").arg(where);
            // release() hands the descriptor to the caller; otherwise the stack's destruction
            // would close it on return.
            folderOut = stack.back().fd.release();
            nameOut = part;
            resolvedOut = where;
            return std::nullopt;
        }
        if (!S_ISDIR(info.st_mode))
            return QStringLiteral("\"%1\" is not a folder").arg(where);
        if (std::optional<QString> why = judgeFolder(where, info))
            return why;
        // The root counts too, so at most 255 folders below it are held at once.
        if (stack.size() >= size_t(kMaxDepth))
            return QStringLiteral("\"%1\" lies too deep").arg(QFile::decodeName(given));
        stack.push_back({std::move(entry), where});
    }
    // Reached when the parts run out on a folder, as with a last link whose text is "/" or "..".
    return QStringLiteral("\"%1\" is not a regular file").arg(QFile::decodeName(given));
}

} // namespace

TrustedExecutable::~TrustedExecutable()
{
    if (m_folder >= 0)
        ::close(m_folder);
}

// Leaves -1 in the source, so only one of the two objects closes the folder.
TrustedExecutable::TrustedExecutable(TrustedExecutable&& other) noexcept
    : m_folder(std::exchange(other.m_folder, -1))
    , m_name(std::move(other.m_name))
    , m_resolved(std::move(other.m_resolved))
{ }

TrustedExecutable& TrustedExecutable::operator=(TrustedExecutable&& other) noexcept
{
    if (this != &other) {
        if (m_folder >= 0)
            ::close(m_folder);
        m_folder = std::exchange(other.m_folder, -1);
        m_name = std::move(other.m_name);
        m_resolved = std::move(other.m_resolved);
    }
    return *this;
}

std::optional<QString> openTrustedExecutable(const QString& path, TrustedExecutable& opened)
{
    // Closes any folder held from an earlier call first, so a refusal does not leave the previous
    // result in place.
    opened = TrustedExecutable();
    int folder = -1;
    QByteArray name;
    QString resolved;
    if (std::optional<QString> why = walk(path, folder, name, resolved))
        return why;
    opened.m_folder = folder;
    opened.m_name = name;
    opened.m_resolved = resolved;
    return std::nullopt;
}

std::optional<QString> untrustedExecutableReason(const QString& path)
{
    // Only the verdict is wanted; the folder is closed again on return, so the answer describes
    // the moment of the walk.
    TrustedExecutable opened;
    return openTrustedExecutable(path, opened);
}

} // namespace HX
