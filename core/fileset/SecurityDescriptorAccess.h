#pragma once
// Reading an item's extended access list into a security descriptor and applying a descriptor
// to an item, translating between the descriptor's entries (HXACE) and the platform's extended
// list: qualifiers are identity UUIDs, permissions and flags the Darwin ACL values.
// HXFileMetadata's getSecurityDescriptor and setSecurityDescriptor are these, with its cache.

#include "core/foundation/records/SecurityDescriptor.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace HX {

// An identity in the descriptor's forms: form 2 and the security identifier's text when the
// directory gives one for the UUID, else form 1 and the 16 UUID bytes. No value when the id
// has no UUID at all.
struct DescriptorIdentity {
    quint32 form = SecurityDescriptor::NoOwner;
    QByteArray bytes;
};
DescriptorIdentity convertUuidToByteArray(const QByteArray& uuid);
std::optional<DescriptorIdentity> convertIDToByteArray(uint32_t id, bool isUser);
std::optional<DescriptorIdentity> convertUserIDToByteArray(uint32_t uid);

// The item's extended list as a descriptor, with the owner and group given; empty when the item
// has no extended list. Entries that cannot be read are dropped.
SecurityDescriptor readSecurityDescriptor(const QString& path, bool isDirectory, uint32_t ownerUid, uint32_t ownerGid);
// Replaces the item's extended list by the descriptor's entries; true when the list was
// written. A descriptor captured on Linux is never applied. Owner, group and ownerForm are
// not applied (ownership comes from the item's own fields).
bool applySecurityDescriptor(const QString& path, bool isDirectory, const SecurityDescriptor& descriptor);

} // namespace HX
