/*
 * Translates between the platform's extended access list and descriptor entries, with two tables
 * driving both directions. Reading turns each qualifier UUID into an identity, looks up its
 * numeric id, and spreads permission and flag bits over an entry's words. Applying goes the other
 * way: it finds a UUID for each entry's id, gathers the words back into bits and writes the whole
 * list at once. Membership, account and list access all go through the platform layers, and no
 * state is kept between calls.
 */
#include "core/fileset/SecurityDescriptorAccess.h"

#include "core/foundation/Logger.h"
#include "core/platform/AccountDatabase.h"
#include "core/platform/ExtendedAccessList.h"
#include "core/platform/Membership.h"

#include <cerrno>
#include <cstring>

namespace HX {

namespace {

// Bit values, so that Both matches either kind: 3 & Folders is 2, while Files & Folders is 0.
enum AppliesTo { Files = 1, Folders = 2, Both = 3 };

// One row ties a bit of the platform's permission mask (value) to the index in HXACE::words (word)
// that holds it as 0 or 1.
struct Permission {
    quint32 value;
    AppliesTo appliesTo;
    int word;
    const char* name; // for logs only
};

// The Darwin permission values, in the order they are applied.
const Permission kPermissions[] = {
    {2, Files, HXACE::ReadData, "read"},
    {2, Folders, HXACE::ReadData, "list"},
    {4, Files, HXACE::WriteData, "write"},
    {4, Folders, HXACE::WriteData, "add_file"},
    {8, Files, HXACE::Execute, "execute"},
    {8, Folders, HXACE::Execute, "search"},
    {16, Both, HXACE::Delete, "delete"},
    {32, Files, HXACE::AppendData, "append"},
    {32, Folders, HXACE::AppendData, "add_subdirectory"},
    {64, Folders, HXACE::DeleteChild, "delete_child"},
    {128, Both, HXACE::ReadAttributes, "readattr"},
    {256, Both, HXACE::WriteAttributes, "writeattr"},
    {512, Both, HXACE::ReadExtendedAttributes, "readextattr"},
    {1024, Both, HXACE::WriteExtendedAttributes, "writeextattr"},
    {2048, Both, HXACE::ReadSecurity, "readsecurity"},
    {4096, Both, HXACE::WriteSecurity, "writesecurity"},
    {8192, Both, HXACE::ChangeOwner, "chown"},
};

// The same pairing for inheritance bits; these are read and written for folders only.
struct Flag {
    quint32 value;
    int word;
    const char* name;
};

const Flag kFlags[] = {
    {0x20, HXACE::FileInherit, "file_inherit"},
    {0x40, HXACE::FolderInherit, "directory_inherit"},
    {0x80, HXACE::LimitInherit, "limit_inherit"},
    {0x100, HXACE::OnlyInherit, "only_inherit"},
};

bool applies(const Permission& permission, bool isDirectory)
{
    return permission.appliesTo & (isDirectory ? Folders : Files);
}

// Gives for example "S-1-5-32-544" for revision 1, authority 5 and sub-authorities 32 and 544. The
// authority is cut to its low 48 bits, and more than 16 sub-authorities give an empty text.
QString sidText(const SecurityIdentifier& sid)
{
    if (sid.subAuthorities.size() > 16)
        return QString();
    QString text = QStringLiteral("S-%1-%2").arg(sid.revision).arg(sid.authority & 0xFFFFFFFFFFFFull);
    for (uint32_t sub : sid.subAuthorities)
        text += QLatin1Char('-') + QString::number(sub);
    return text;
}

} // namespace

DescriptorIdentity convertUuidToByteArray(const QByteArray& uuid)
{
    if (const std::optional<SecurityIdentifier> sid = membership().sidOfUuid(uuid))
        return {SecurityDescriptor::SidText, sidText(*sid).toUtf8()};
    return {SecurityDescriptor::UuidBytes, uuid};
}

// Goes from id to UUID to identity, so a missing security identifier still yields the UUID form;
// only an id without a UUID yields no value.
std::optional<DescriptorIdentity> convertIDToByteArray(uint32_t id, bool isUser)
{
    const std::optional<QByteArray> uuid = membership().uuidOfId(id, isUser ? IdentityKind::User : IdentityKind::Group);
    if (!uuid)
        return std::nullopt;
    return convertUuidToByteArray(*uuid);
}

std::optional<DescriptorIdentity> convertUserIDToByteArray(uint32_t uid)
{
    return convertIDToByteArray(uid, true);
}

SecurityDescriptor readSecurityDescriptor(const QString& path, bool isDirectory, uint32_t ownerUid, uint32_t ownerGid)
{
    SecurityDescriptor descriptor;
    // No list returns before owner and group are filled in, whereas a list that is present but has
    // no entries still returns them.
    const std::optional<QList<AccessListEntry>> list = extendedAccessList().read(path);
    if (!list)
        return descriptor;
    if (const std::optional<DescriptorIdentity> owner = convertIDToByteArray(ownerUid, true)) {
        descriptor.ownerForm = owner->form;
        descriptor.owner = owner->bytes;
    }
    if (const std::optional<DescriptorIdentity> group = convertIDToByteArray(ownerGid, false))
        descriptor.group = group->bytes;

    for (const AccessListEntry& entry : *list) {
        HXACE ace;
        // An entry without a qualifier is kept as a default HXACE, so it still holds its place in
        // the order.
        if (entry.qualifier.isEmpty()) {
            descriptor.entries.append(ace);
            continue;
        }
        ace.words[HXACE::FixedSize] = HXACE::kFixedSize;
        const DescriptorIdentity identity = convertUuidToByteArray(entry.qualifier);
        ace.data = identity.bytes;
        // The length counts bytes of whichever form was chosen: 12 for the text "S-1-5-32-544", 16
        // for a raw UUID.
        ace.words[HXACE::DataLength] = quint32(identity.bytes.size());
        const std::optional<IdentityId> id = membership().idOfUuid(entry.qualifier);
        if (!id)
            continue;
        if (id->kind == IdentityKind::Group) {
            // The numeric id is stored only when the account database knows it; the identity bytes
            // set above are kept either way.
            if (accountDatabase().groupById(id->id)) {
                ace.words[HXACE::GroupId] = id->id;
                ace.words[HXACE::IsUser] = 0;
            }
        } else if (accountDatabase().userById(id->id)) {
            ace.words[HXACE::UserId] = id->id;
            ace.words[HXACE::IsUser] = 1;
        }
        ace.words[HXACE::IsFile] = isDirectory ? 0 : 1;
        if (entry.tag != AccessListEntry::Allow && entry.tag != AccessListEntry::Deny)
            continue;
        ace.words[HXACE::Tag] = entry.tag;
        // A mask of 34 (2 + 32) on a file sets ReadData and AppendData. Bit 64 has a folder row
        // only, so on a file it is ignored.
        for (const Permission& permission : kPermissions) {
            if (applies(permission, isDirectory) && (entry.permissions & permission.value))
                ace.words[permission.word] = 1;
        }
        if (isDirectory) {
            for (const Flag& flag : kFlags) {
                if (entry.flags & flag.value)
                    ace.words[flag.word] = 1;
            }
        }
        descriptor.entries.append(ace);
    }
    return descriptor;
}

bool applySecurityDescriptor(const QString& path, bool isDirectory, const SecurityDescriptor& descriptor)
{
    // Checked for the whole descriptor before the first write, so a refused descriptor leaves the
    // item's present list untouched.
    for (const HXACE& ace : descriptor.entries) {
        if (ace.words[HXACE::CapturedOnLinux]) {
            LOG_WARN(QStringLiteral("not applying ACL to %1: it was captured on Linux").arg(path));
            return false;
        }
    }

    ExtendedAccessList& layer = extendedAccessList();
    // Only logs, and the caller carries on. ENOENT counts as success, since the list to be removed
    // is already gone.
    const auto removalFailed = [&](int error) {
        if (error != 0 && error != ENOENT)
            LOG_FATAL(QStringLiteral("Error while removing acl on file %1 : %2 - %3")
                          .arg(path)
                          .arg(error)
                          .arg(QString::fromLocal8Bit(std::strerror(error))));
    };
    if (descriptor.entries.isEmpty()) {
        // Clearing the present list and writing the new, empty one are the same write: made once,
        // the present list is looked at only when it failed. Then that write was the clearing of
        // a present list, and the list's own write follows; without a list there was no other.
        const int error = layer.write(path, {});
        if (error != 0) {
            if (!layer.read(path))
                return false;
            removalFailed(error);
            if (layer.write(path, {}) != 0)
                return false;
        }
        LOG_DEBUG(QStringLiteral("set acl on: %1").arg(path));
        return true;
    }
    if (layer.read(path))
        removalFailed(layer.write(path, {}));

    QList<AccessListEntry> list;
    list.reserve(descriptor.entries.size());
    for (const HXACE& ace : descriptor.entries) {
        AccessListEntry entry;
        entry.tag = ace.words[HXACE::Tag];
        if (entry.tag != AccessListEntry::Allow && entry.tag != AccessListEntry::Deny)
            return false;

        const bool isUser = ace.words[HXACE::IsUser] != 0;
        uint32_t id = isUser ? ace.words[HXACE::UserId] : ace.words[HXACE::GroupId];
        std::optional<QByteArray> uuid;
        // The stored identity text can override the stored numeric id, but it is looked up only
        // when that id itself converts to a security identifier here. Without a predefined match
        // the numeric id is used as it stands.
        const std::optional<DescriptorIdentity> local = convertIDToByteArray(id, isUser);
        const sidPredefinedUnixLookup match = local && local->form == SecurityDescriptor::SidText
                                                  ? predefinedSids(QString::fromUtf8(ace.data))
                                                  : sidPredefinedUnixLookup{};
        if (!match.name.isEmpty()) {
            id = match.unixId;
            // Either source naming a user is enough; the id is looked up as a group only when both
            // say group.
            const bool asUser = isUser || match.isUser;
            uuid = membership().uuidOfId(id, asUser ? IdentityKind::User : IdentityKind::Group);
        } else {
            uuid = membership().uuidOfId(id, isUser ? IdentityKind::User : IdentityKind::Group);
        }
        if (!uuid || uuid->size() != 16) {
            LOG_FATAL(QStringLiteral("Error setting ACE Qualifier on %1").arg(path));
            return false;
        }
        entry.qualifier = *uuid;

        // Rows for files and folders that share a value also share a word, so visiting both just
        // sets the same bit twice. DeleteChild is the one folder-only row and needs the explicit
        // test. ReadData and Delete together give 2 | 16 = 18.
        for (const Permission& permission : kPermissions) {
            if (permission.word == HXACE::DeleteChild && !isDirectory)
                continue;
            if (ace.words[permission.word])
                entry.permissions |= permission.value;
        }
        // A folder entry without inheritance words keeps an empty flag set.
        if (isDirectory) {
            for (const Flag& flag : kFlags) {
                if (ace.words[flag.word])
                    entry.flags |= flag.value;
            }
        }
        list.append(entry);
    }

    if (layer.write(path, list) != 0)
        return false;
    LOG_DEBUG(QStringLiteral("set acl on: %1").arg(path));
    return true;
}

} // namespace HX
