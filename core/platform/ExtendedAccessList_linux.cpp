/*
 * Keeps an item's access list in one extended attribute, with encodeAccessList and
 * decodeAccessList translating between entries and stored bytes. The layer holds no state of its
 * own, so one shared instance serves all callers.
 */
#include "core/platform/ExtendedAccessList.h"

#include <cerrno>
#include <sys/xattr.h>

namespace HX {
namespace {

constexpr const char* kAttribute = "user.hx.extended_acl";
// An access list is small; anything larger is not ours.
constexpr ssize_t kMaxStored = 1 << 20;

class LinuxExtendedAccessList : public ExtendedAccessList {
public:
    std::optional<QList<AccessListEntry>> read(const QString& path) override
    {
        const QByteArray file = path.toLocal8Bit();
        // A null buffer of size 0 asks for the value's length alone; a missing attribute gives -1.
        const ssize_t size = lgetxattr(file.constData(), kAttribute, nullptr, 0);
        if (size < 0 || size > kMaxStored)
            return std::nullopt;
        QByteArray bytes(size, '\0');
        const ssize_t got = lgetxattr(file.constData(), kAttribute, bytes.data(), size_t(bytes.size()));
        if (got < 0)
            return std::nullopt;
        // The value may have shrunk since its size was asked; leftover zero bytes would make
        // decoding fail.
        bytes.truncate(got);
        return decodeAccessList(bytes);
    }

    int write(const QString& path, const QList<AccessListEntry>& entries) override
    {
        const QByteArray file = path.toLocal8Bit();
        const QByteArray bytes = encodeAccessList(entries);
        // An empty list stores an empty value, which read() returns as an empty list.
        if (lsetxattr(file.constData(), kAttribute, bytes.constData(), size_t(bytes.size()), 0) != 0)
            return errno;
        return 0;
    }
};

} // namespace

ExtendedAccessList& nativeExtendedAccessList()
{
    static LinuxExtendedAccessList layer;
    return layer;
}

} // namespace HX
