#include "core/foundation/records/SecurityDescriptor.h"

#include <QDataStream>
#include <QIODevice>

namespace HX {

namespace {
constexpr int kStreamVersion = 10;
}

SecurityDescriptor::SecurityDescriptor(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    QDataStream in(bytes);
    in.setVersion(kStreamVersion);
    in.setByteOrder(QDataStream::BigEndian);
    quint32 ownerLength = 0;
    quint32 groupLength = 0;
    quint32 count = 0;
    in >> ownerLength >> groupLength >> count >> ownerForm >> owner >> group;
    if (in.status() != QDataStream::Ok)
        return;
    // The count is outside input: entries are taken as they read, never reserved for.
    for (quint32 i = 0; i < count && !in.atEnd(); ++i) {
        HXACE entry;
        entry.fromStream(in);
        if (in.status() != QDataStream::Ok)
            break;
        entries.append(entry);
    }
}

QByteArray SecurityDescriptor::toByteArray() const
{
    QByteArray bytes;
    if (isEmpty())
        return bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out.setByteOrder(QDataStream::BigEndian);
    out << quint32(owner.size()) << quint32(group.size()) << quint32(entries.size()) << ownerForm << owner << group;
    for (const HXACE& entry : entries)
        entry.toStream(out);
    return bytes;
}

bool SecurityDescriptor::isEmpty() const
{
    return ownerForm == NoOwner && owner.isEmpty() && group.isEmpty() && entries.isEmpty();
}

bool SecurityDescriptor::operator==(const SecurityDescriptor& other) const
{
    return ownerForm == other.ownerForm && owner == other.owner && group == other.group && entries == other.entries;
}

sidPredefinedUnixLookup predefinedSids(const QString& sid)
{
    struct Row {
        const char* prefix;
        const char* suffix; // non-null: must also end with this
        const char* name;
        bool isUser;
        quint32 unixId;
    };
    // Prefix tests in this order; the first match wins.
    static const Row rows[] = {
        {"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", nullptr, "TrustedInstaller", false, 1},
        {"S-1-5-1000", nullptr, "Other Organization", false, 62},
        {"S-1-5-32-551", nullptr, "Backup Operators", false, 80},
        {"S-1-5-32-547", nullptr, "Power Users", false, 80},
        {"S-1-5-32-545", nullptr, "Users", false, 20},
        {"S-1-5-32-544", nullptr, "Administrators", false, 80},
        {"S-1-5-19", nullptr, "Local Service", true, 1},
        {"S-1-5-18", nullptr, "Local System", true, 0},
        {"S-1-5-15", nullptr, "This Organization", false, 52},
        {"S-1-5-13", nullptr, "Terminal Services", false, 0},
        {"S-1-5-11", nullptr, "Authenticated Users", false, 20},
        {"S-1-5-7", nullptr, "Anonymous", true, 0},
        {"S-1-5-6", nullptr, "Service", false, 1},
        {"S-1-5-4", nullptr, "Interactive", false, 51},
        {"S-1-5-3", nullptr, "Batch", false, 20},
        {"S-1-5-21", "-500", "Domain Administrator", true, 0},
        {"S-1-5-21", "-501", "Domain Guest", true, 0},
        {"S-1-5-21", "-502", "Domain Key Distribution Center (KDC) service", false, 20},
        {"S-1-5-21", "-512", "Domain Administrators", false, 80},
        {"S-1-5-21", "-513", "Domain Users", false, 20},
        {"S-1-5-21", "-514", "Domain Guests", false, 20},
        {"S-1-5-21", "-515", "Domain Computers", false, 80},
        {"S-1-5-21", "-516", "Domain Controllers", false, 80},
        {"S-1-5-21", "-517", "Cert Publishers", false, 80},
        {"S-1-5-21", "-518", "Schema Administrators", false, 80},
        {"S-1-5-21", "-519", "Enterprise Administrators", false, 80},
        {"S-1-5-21", "-520", "Group Policy Creator Owners", false, 80},
        {"S-1-5-21", "-553", "RAS and IAS Servers", false, 80},
        {"S-1-5-20", nullptr, "Network Service", false, 1},
    };
    for (const Row& row : rows) {
        if (sid.startsWith(QLatin1String(row.prefix)) && (!row.suffix || sid.endsWith(QLatin1String(row.suffix))))
            return {row.isUser, row.unixId, QString::fromLatin1(row.name)};
    }
    if (sid.compare(QLatin1String("S-1-5-2"), Qt::CaseInsensitive) == 0)
        return {false, 20, QStringLiteral("Network")};
    static const Row tail[] = {
        {"S-1-5-1", nullptr, "Dialup", false, 20},
        {"S-1-3-1", nullptr, "Creator Group", false, 80},
        {"S-1-3-0", nullptr, "Creator Owner", false, 80},
        {"S-1-1-0", nullptr, "Everyone", false, 12},
    };
    for (const Row& row : tail) {
        if (sid.startsWith(QLatin1String(row.prefix)))
            return {row.isUser, row.unixId, QString::fromLatin1(row.name)};
    }
    return {};
}

} // namespace HX
