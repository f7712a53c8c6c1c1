#pragma once
// The directory service (the local accounts and every configured directory), asked for
// records by type and exact record name. Record types and attribute names are the
// directory's own ("dsRecTypeStandard:Users", "dsAttrTypeStandard:UniqueID" ...).
// Production code uses the native implementation; tests install a fake.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace HX {

// The record types and attribute names the daemon asks the directory for.
namespace DirectoryNames {
inline const QString kUsers = QStringLiteral("dsRecTypeStandard:Users");
inline const QString kGroups = QStringLiteral("dsRecTypeStandard:Groups");
inline const QString kRecordName = QStringLiteral("dsAttrTypeStandard:RecordName");
inline const QString kUniqueId = QStringLiteral("dsAttrTypeStandard:UniqueID");
inline const QString kPrimaryGroupId = QStringLiteral("dsAttrTypeStandard:PrimaryGroupID");
inline const QString kRealName = QStringLiteral("dsAttrTypeStandard:RealName");
inline const QString kHome = QStringLiteral("dsAttrTypeStandard:NFSHomeDirectory");
inline const QString kShell = QStringLiteral("dsAttrTypeStandard:UserShell");
inline const QString kMembership = QStringLiteral("dsAttrTypeStandard:GroupMembership");
inline const QString kPicture = QStringLiteral("dsAttrTypeStandard:Picture");
inline const QString kSamAccountName = QStringLiteral("dsAttrTypeNative:sAMAccountName");
} // namespace DirectoryNames

// Attribute name → its values as text, for the attributes the record has.
using DirectoryRecord = QHash<QString, QStringList>;

// Implementations are safe to call from any thread; a query may block while a directory
// answers.
class DirectoryServices {
public:
    virtual ~DirectoryServices() = default;

    // False when the search node cannot be opened; every query then finds nothing.
    virtual bool isAvailable() = 0;
    // The records of recordType whose record name equals recordName, in directory order,
    // each holding those of attributes that it has. No value when the query failed.
    virtual std::optional<QList<DirectoryRecord>> findRecords(const QString& recordType, const QString& recordName,
                                                              const QStringList& attributes) = 0;
};

// The installed service: a test's fake, or else the native implementation.
DirectoryServices& directoryServices();
DirectoryServices& nativeDirectoryServices();
// Tests only: install a service (not owned; nullptr goes back to the native one).
void installDirectoryServices(DirectoryServices* services);

} // namespace HX
