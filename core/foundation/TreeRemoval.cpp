#include "core/foundation/TreeRemoval.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HX {
namespace {

constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity& other) const { return device == other.device && inode == other.inode; }
};

Identity identityOf(const struct stat& info)
{
    return Identity{info.st_dev, info.st_ino};
}

// One folder of the walk: what it held when it was entered, and how it is named in its parent.
struct Frame {
    std::vector<QByteArray> names;
    std::size_t next = 0;
    QByteArray nameInParent;
    Identity identity;
};

// The names of the folder open as fd, read once through a copy of the descriptor.
bool listNames(int fd, std::vector<QByteArray>& names)
{
    const int listFd = ::dup(fd);
    if (listFd < 0)
        return false;
    DIR* dir = ::fdopendir(listFd);
    if (dir == nullptr) {
        ::close(listFd);
        return false;
    }
    while (const struct dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return true;
}

class Walk {
public:
    explicit Walk(QString* why)
        : m_why(why)
    {
    }

    // Empties the folder open as fd (taken over and closed); its identity tells the file
    // system the walk stays on. False when anything stayed.
    bool empty(int fd, const Identity& top)
    {
        m_device = top.device;
        std::vector<Frame> stack(1);
        stack.back().identity = top;
        if (!listNames(fd, stack.back().names)) {
            ::close(fd);
            return note("cannot list a folder");
        }
        int current = fd;
        while (true) {
            Frame& frame = stack.back();
            if (frame.next < frame.names.size()) {
                const QByteArray name = frame.names[frame.next++];
                const int child = enterOrRemove(current, name);
                if (child < 0)
                    continue;
                struct stat info {};
                ::fstat(child, &info);
                Frame entered;
                entered.nameInParent = name;
                entered.identity = identityOf(info);
                if (!listNames(child, entered.names)) {
                    note("cannot list a folder");
                    ::close(child);
                    continue;
                }
                ::close(current);
                current = child;
                stack.push_back(std::move(entered));
                continue;
            }
            if (stack.size() == 1) {
                ::close(current);
                return m_ok;
            }
            // Back up through "..", which is never a link: it must still be the folder the walk
            // came down from, or the tree was moved away under it and is left where it went.
            const int parent = ::openat(current, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            struct stat parentInfo {};
            if (parent < 0 || ::fstat(parent, &parentInfo) != 0
                || !(identityOf(parentInfo) == stack[stack.size() - 2].identity)) {
                if (parent >= 0)
                    ::close(parent);
                ::close(current);
                return note("a folder was moved away while it was removed");
            }
            removeFolderIfSame(parent, frame.nameInParent, frame.identity);
            ::close(current);
            current = parent;
            stack.pop_back();
        }
    }

    // Removes the empty folder name of parent when it is still the folder of that identity.
    bool removeFolderIfSame(int parent, const QByteArray& name, const Identity& identity)
    {
        struct stat info {};
        if (::fstatat(parent, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT || note("cannot examine a folder");
        if (!S_ISDIR(info.st_mode) || !(identityOf(info) == identity))
            return note("a folder was replaced while it was removed");
        if (::unlinkat(parent, name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            return note(errno == ENOTEMPTY || errno == EEXIST ? "a folder was not empty at the end"
                                                              : "cannot remove a folder");
        return true;
    }

    bool note(const char* what)
    {
        if (m_ok && m_why)
            *m_why = QString::fromLatin1(what) + QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(errno))
                + QLatin1Char(')');
        m_ok = false;
        return false;
    }

private:
    // A folder entry is opened (its descriptor returned); anything else is removed itself. -1
    // when there is nothing to descend into.
    int enterOrRemove(int dirFd, const QByteArray& name)
    {
        struct stat info {};
        if (::fstatat(dirFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                note("cannot examine an entry");
            return -1;
        }
        if (!S_ISDIR(info.st_mode)) {
            removeEntry(dirFd, name);
            return -1;
        }
        if (info.st_dev != m_device) {
            errno = EXDEV;
            note("a folder lies on another file system");
            return -1;
        }
        const int child = ::openat(dirFd, name.constData(), kOpenFolder);
        if (child < 0) {
            // Swapped for a link or a file since it was examined: that is removed itself.
            if (errno == ELOOP || errno == ENOTDIR)
                removeEntry(dirFd, name);
            else if (errno != ENOENT)
                note("cannot open a folder");
            return -1;
        }
        struct stat opened {};
        if (::fstat(child, &opened) != 0 || opened.st_dev != m_device) {
            errno = EXDEV;
            note("a folder lies on another file system");
            ::close(child);
            return -1;
        }
        return child;
    }

    void removeEntry(int dirFd, const QByteArray& name)
    {
        if (::unlinkat(dirFd, name.constData(), 0) == 0 || errno == ENOENT)
            return;
        // A folder swapped in since the entry was examined is left for the end check.
        if (errno == EISDIR)
            return;
        note("cannot remove an entry");
    }

    QString* m_why;
    dev_t m_device = 0;
    bool m_ok = true;
};

} // namespace

bool removeTreeNoFollow(const QString& path, QString* why)
{
    const QFileInfo info(QDir::cleanPath(path));
    const QByteArray parentPath = QFile::encodeName(info.absolutePath());
    const QByteArray leaf = QFile::encodeName(info.fileName());
    Walk walk(why);
    if (leaf.isEmpty() || leaf == "." || leaf == "..") {
        errno = EINVAL;
        return walk.note("not a path to remove");
    }
    const int parent = ::open(parentPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return errno == ENOENT || walk.note("cannot open the folder above it");
    struct stat top {};
    bool ok = true;
    if (::fstatat(parent, leaf.constData(), &top, AT_SYMLINK_NOFOLLOW) != 0) {
        ok = errno == ENOENT || walk.note("cannot examine it");
    } else if (!S_ISDIR(top.st_mode)) {
        ok = ::unlinkat(parent, leaf.constData(), 0) == 0 || errno == ENOENT || walk.note("cannot remove it");
    } else {
        const int fd = ::openat(parent, leaf.constData(), kOpenFolder);
        struct stat opened {};
        if (fd < 0 || ::fstat(fd, &opened) != 0) {
            ok = walk.note("cannot open it");
            if (fd >= 0)
                ::close(fd);
        } else {
            ok = walk.empty(fd, identityOf(opened));
            ok = walk.removeFolderIfSame(parent, leaf, identityOf(opened)) && ok;
        }
    }
    ::close(parent);
    return ok;
}

} // namespace HX
