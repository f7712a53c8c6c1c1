#include "admin/ObjectKey.h"

#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <QStringList>
#include <QTextStream>

const std::array<ObjectKey, 11> virtualKeys = {
    ObjectKey(ObjectKey::Virtual, virtualObjectId(-1)),  ObjectKey(ObjectKey::Virtual, virtualObjectId(-2)),
    ObjectKey(ObjectKey::Virtual, virtualObjectId(-3)),  ObjectKey(ObjectKey::Virtual, virtualObjectId(-4)),
    ObjectKey(ObjectKey::Virtual, virtualObjectId(-5)),  ObjectKey(ObjectKey::Virtual, virtualObjectId(-7)),
    ObjectKey(ObjectKey::Virtual, virtualObjectId(-8)),  ObjectKey(ObjectKey::Virtual, virtualObjectId(-9)),
    ObjectKey(ObjectKey::Virtual, virtualObjectId(-10)), ObjectKey(ObjectKey::Virtual, virtualObjectId(-11)),
    ObjectKey(ObjectKey::Virtual, virtualObjectId(-12)),
};

ObjectKey::ObjectKey(const gpb_server::ObjectKey& message) : type(message.objecttype()), id(message.objectid())
{
}

QString objectType(std::uint32_t type)
{
    switch (type) {
    case ObjectKey::Device: return QStringLiteral("device");
    case ObjectKey::Association: return QStringLiteral("association");
    case ObjectKey::AdminUniqueId: return QStringLiteral("admin_uniqueid");
    case ObjectKey::Virtual: return QStringLiteral("virtual");
    case ObjectKey::Fileset: return QStringLiteral("fileset");
    case ObjectKey::File: return QStringLiteral("file");
    case ObjectKey::Folder: return QStringLiteral("folder");
    case ObjectKey::FilesetGroup: return QStringLiteral("fileset_group");
    case ObjectKey::FilesetRevision: return QStringLiteral("fileset_revision");
    case ObjectKey::Deployment: return QStringLiteral("deployment");
    case ObjectKey::DepProfile: return QStringLiteral("dep_profile");
    case ObjectKey::Report: return QStringLiteral("report");
    case ObjectKey::Workflow: return QStringLiteral("workflow");
    default: return QStringLiteral("?");
    }
}

const char* lockObjectIDToString(const ObjectKey& key)
{
    if (key.type == ObjectKey::Virtual) {
        switch (key.id) {
        case virtualObjectId(-1): return "devices_view";
        case virtualObjectId(-3): return "filesets_view";
        case virtualObjectId(-4): return "vpp_codes_dialog";
        case virtualObjectId(-5): return "preferences_dialog";
        case virtualObjectId(-7): return "custom_fields";
        case virtualObjectId(-8): return "model_revert";
        case virtualObjectId(-9): return "fde_config_dialog";
        case virtualObjectId(-10): return "fde_recovery_dialog";
        case virtualObjectId(-11): return "manage_administrators_dialog";
        case virtualObjectId(-12): return "scheduled_reports_dialog";
        default: break;
        }
    }
    return "<unknown>";
}

QString ObjectKey::objectTypeToString() const
{
    return objectType(type);
}

QString ObjectKey::toRestrictionResource() const
{
    if (type == Virtual)
        return QString::fromLatin1(lockObjectIDToString(*this));
    return objectType(type) + QLatin1Char(':') + QString::number(id);
}

ObjectKey ObjectKey::fromRestrictionResource(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    if (parts.size() == 1) {
        for (const ObjectKey& key : virtualKeys)
            if (key.toRestrictionResource() == text)
                return key;
        return ObjectKey();
    }
    bool ok = false;
    std::uint64_t id = parts[1].toULongLong(&ok, 10);
    if (!ok)
        id = 0;
    for (std::uint32_t candidate = Workflow; candidate >= Device; --candidate)
        if (objectType(candidate) == parts[0])
            return ObjectKey(candidate, id);
    return ObjectKey(NoType, id);
}

bool ObjectKey::blocksModelUpdateWhenLocked() const
{
    switch (type) {
    case Device:
    case Association:
    case Fileset:
    case File:
    case Folder:
    case FilesetGroup:
    case FilesetRevision:
    case Deployment:
        return true;
    case Virtual: {
        const std::uint32_t low = std::uint32_t(id);
        return low == std::uint32_t(-1) || low == std::uint32_t(-3) || low == std::uint32_t(-5)
            || low == std::uint32_t(-8);
    }
    default:
        return false;
    }
}

QTextStream& operator<<(QTextStream& stream, const ObjectKey& key)
{
    stream << key.objectTypeToString() << ':';
    if (key.type == ObjectKey::Virtual)
        stream << lockObjectIDToString(key);
    else
        stream << QString::number(key.id);
    return stream;
}
