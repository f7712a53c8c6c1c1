#include "admin/InventoryReportMetadata.h"

#include "core/foundation/Logger.h"

#include <limits>

QMap<HXIReportDefinition::EType, InventoryReportMetadata> InventoryReportMetadata::ms_reports;

QMap<HXIReportDefinition::EType, InventoryReportMetadata> InventoryReportMetadata::buildListFromVariant(
    const QVariant& value)
{
    using Underlying = std::underlying_type_t<HXIReportDefinition::EType>;
    ms_reports.clear();
    const QVariantList entries = value.toList();
    for (const QVariant& entry : entries) {
        const QVariantMap map = entry.toMap();
        // Types the table does not list are kept as they come; one that does not fit the
        // type's byte would land on another type's entry.
        const qint64 wire = map.value(QStringLiteral("type")).toLongLong();
        if (wire < 0 || wire > std::numeric_limits<Underlying>::max()) {
            LOG_WARN("[buildListFromVariant] Report metadata of type %1 ignored", wire);
            continue;
        }
        InventoryReportMetadata metadata;
        metadata.type = HXIReportDefinition::EType(Underlying(wire));
        metadata.name = map.value(QStringLiteral("name")).toString();
        metadata.description = map.value(QStringLiteral("description")).toString();
        ms_reports.insert(metadata.type, metadata);
    }
    return ms_reports;
}

QString InventoryReportMetadata::nameForType(HXIReportDefinition::EType type)
{
    const auto it = ms_reports.constFind(type);
    return it == ms_reports.cend() ? QString() : it->name;
}

QString InventoryReportMetadata::descriptionForType(HXIReportDefinition::EType type)
{
    const auto it = ms_reports.constFind(type);
    return it == ms_reports.cend() ? QString() : it->description;
}
