// The directory service over the C library's account databases (getpwnam_r, getgrnam_r),
// which cover /etc/passwd and /etc/group and whatever NSS adds (LDAP, SSSD, winbind).

#include "core/platform/DirectoryServices.h"
#include "core/platform/ReentrantLookup.h"

#include <QFile>

#include <cerrno>
#include <vector>

#include <grp.h>
#include <pwd.h>

namespace HX {
namespace {

using namespace DirectoryNames;


QString text(const char* value)
{
    return QString::fromUtf8(value != nullptr ? value : "");
}

void keep(DirectoryRecord& record, const QStringList& wanted, const QString& attribute, const QStringList& values)
{
    if (wanted.contains(attribute))
        record.insert(attribute, values);
}

class LinuxDirectoryServices final : public DirectoryServices {
public:
    bool isAvailable() override { return true; }

    std::optional<QList<DirectoryRecord>> findRecords(const QString& recordType, const QString& recordName,
                                                      const QStringList& attributes) override
    {
        QList<DirectoryRecord> records;
        const QByteArray name = recordName.toUtf8();
        if (name.isEmpty() || name.contains('\0'))
            return records;
        if (recordType == kUsers) {
            struct passwd entry {};
            std::vector<char> buffer;
            const auto found = reentrantLookUp(entry, buffer, [&name](passwd* e, char* b, std::size_t n, passwd** r) {
                return ::getpwnam_r(name.constData(), e, b, n, r);
            });
            if (!found)
                return std::nullopt;
            if (*found == nullptr)
                return records;
            const passwd& user = **found;
            DirectoryRecord record;
            keep(record, attributes, kRecordName, {text(user.pw_name)});
            keep(record, attributes, kUniqueId, {QString::number(user.pw_uid)});
            keep(record, attributes, kPrimaryGroupId, {QString::number(user.pw_gid)});
            // The comment field's first part is the full name ("Jane Doe,Room 1,,").
            const QString realName = text(user.pw_gecos).section(QLatin1Char(','), 0, 0);
            if (!realName.isEmpty())
                keep(record, attributes, kRealName, {realName});
            keep(record, attributes, kHome, {text(user.pw_dir)});
            keep(record, attributes, kShell, {text(user.pw_shell)});
            records.append(record);
        } else if (recordType == kGroups) {
            struct group entry {};
            std::vector<char> buffer;
            const auto found = reentrantLookUp(entry, buffer, [&name](group* e, char* b, std::size_t n, group** r) {
                return ::getgrnam_r(name.constData(), e, b, n, r);
            });
            if (!found)
                return std::nullopt;
            if (*found == nullptr)
                return records;
            const group& grp = **found;
            DirectoryRecord record;
            keep(record, attributes, kRecordName, {text(grp.gr_name)});
            keep(record, attributes, kPrimaryGroupId, {QString::number(grp.gr_gid)});
            QStringList members;
            for (char** member = grp.gr_mem; member != nullptr && *member != nullptr; ++member)
                members.append(text(*member));
            if (!members.isEmpty())
                keep(record, attributes, kMembership, members);
            records.append(record);
        }
        return records;
    }
};

} // namespace

DirectoryServices& nativeDirectoryServices()
{
    static LinuxDirectoryServices services;
    return services;
}

} // namespace HX
