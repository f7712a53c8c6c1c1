#pragma once
// The extended access-control list of an item (macOS's ACL_TYPE_EXTENDED): entries whose
// qualifier is an identity UUID, with a tag (allow or deny), a permission set and a flag set
// holding the values of the Darwin ACL interface. On Linux the list is kept in the extended
// attribute "user.hx.extended_acl" of the item itself. Production code uses the native
// implementation; tests install a fake.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace HX {

struct AccessListEntry {
    enum Tag : uint32_t { Allow = 1, Deny = 2 };
    uint32_t tag = Allow;
    QByteArray qualifier; // the 16 UUID bytes; empty for an entry without a qualifier
    uint32_t permissions = 0;
    uint32_t flags = 0;

    bool operator==(const AccessListEntry&) const = default;
};

// Implementations are safe to call from any thread. A final symbolic link is not followed.
class ExtendedAccessList {
public:
    virtual ~ExtendedAccessList() = default;
    // No value when the item has no extended list (or cannot be examined).
    virtual std::optional<QList<AccessListEntry>> read(const QString& path) = 0;
    // 0 when the list was written, else the error number (ENOENT for a missing item).
    virtual int write(const QString& path, const QList<AccessListEntry>& entries) = 0;
};

ExtendedAccessList& extendedAccessList();
ExtendedAccessList& nativeExtendedAccessList();
// Tests only: install a layer (not owned; nullptr goes back to the native one).
void installExtendedAccessList(ExtendedAccessList* layer);

// The stored form: per entry the tag, permissions and flags (big-endian 32-bit words), the
// qualifier's length (0 or 16) as one byte and the qualifier. No value for damaged bytes.
QByteArray encodeAccessList(const QList<AccessListEntry>& entries);
std::optional<QList<AccessListEntry>> decodeAccessList(const QByteArray& bytes);

} // namespace HX
