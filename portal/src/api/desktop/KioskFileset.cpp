#include "portal/src/api/desktop/KioskFileset.h"

#include "portal/src/api/desktop/JsonFields.h"

using namespace JsonFields;

namespace {

QJsonValue wire(const std::optional<QString>& text)
{
    return orNull(text);
}

} // namespace

KioskInfoSize KioskInfoSize::fromJson(const QJsonObject& json)
{
    KioskInfoSize size;
    size.value = int64Text(json, u"value").value_or(0);
    size.displayValue = text(json, u"displayValue").value_or(QString());
    return size;
}

QJsonObject KioskInfoSize::toJson() const
{
    return QJsonObject{{QStringLiteral("value"), value}, {QStringLiteral("displayValue"), displayValue}};
}

KioskInfo KioskInfo::fromJson(const QJsonObject& json)
{
    KioskInfo info;
    info.categoryId = integer(json, u"categoryId");
    info.title = text(json, u"title");
    info.iconData = text(json, u"iconData");
    info.description = text(json, u"description");
    info.rating = number(json, u"rating");
    info.itunesStoreUrl = text(json, u"itunesStoreUrl");
    if (const auto type = text(json, u"filesetType"))
        info.filesetType = filesetTypeFromString(*type);
    info.mdmIconId = integer(json, u"mdmIconId");
    info.publisher = text(json, u"publisher");
    info.releaseDate = text(json, u"releaseDate");
    info.version = text(json, u"version");
    if (const auto size = object(json, u"size"))
        info.size = KioskInfoSize::fromJson(*size);
    return info;
}

QJsonObject KioskInfo::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("categoryId"), orNull(categoryId));
    json.insert(QStringLiteral("title"), orNull(title));
    json.insert(QStringLiteral("iconData"), orNull(iconData));
    json.insert(QStringLiteral("description"), orNull(description));
    json.insert(QStringLiteral("rating"), orNull(rating));
    json.insert(QStringLiteral("itunesStoreUrl"), orNull(itunesStoreUrl));
    json.insert(QStringLiteral("filesetType"), wire(filesetTypeToString(filesetType)));
    json.insert(QStringLiteral("mdmIconId"), orNull(mdmIconId));
    json.insert(QStringLiteral("publisher"), orNull(publisher));
    json.insert(QStringLiteral("releaseDate"), orNull(releaseDate));
    json.insert(QStringLiteral("version"), orNull(version));
    json.insert(QStringLiteral("size"), size ? QJsonValue(size->toJson()) : QJsonValue(QJsonValue::Null));
    return json;
}

KioskFilesetDependency KioskFilesetDependency::fromJson(const QJsonObject& json)
{
    KioskFilesetDependency dependency;
    dependency.filesetRevisionId = integer(json, u"filesetRevisionId").value_or(-1);
    dependency.version = integer(json, u"version").value_or(0);
    dependency.filesetId = integer(json, u"filesetId");
    return dependency;
}

QJsonObject KioskFilesetDependency::toJson() const
{
    return QJsonObject{{QStringLiteral("filesetRevisionId"), filesetRevisionId},
                       {QStringLiteral("version"), version},
                       {QStringLiteral("filesetId"), orNull(filesetId)}};
}

KioskFileset KioskFileset::fromJson(const QJsonObject& json)
{
    KioskFileset fileset;
    fileset.filesetId = integer(json, u"filesetId").value_or(-1);
    fileset.filesetRevisionId = integer(json, u"filesetRevisionId").value_or(-1);
    if (const auto status = text(json, u"status"))
        fileset.status = filesetStatusFromString(*status);
    fileset.statusTime = integer(json, u"statusTime");
    fileset.progress = number(json, u"progress");
    fileset.version = integer(json, u"version");
    fileset.downloadCount = integer(json, u"downloadCount");
    fileset.package = flag(json, u"package");
    fileset.update = flag(json, u"update");
    fileset.updateAvailable = flag(json, u"updateAvailable");
    fileset.isVpp = flag(json, u"isVpp");
    const auto info = object(json, u"kioskInfo");
    if (!info)
        throw MessageFormatError(QStringLiteral("the required key \"kioskInfo\" is missing"));
    fileset.kioskInfo = KioskInfo::fromJson(*info);
    fileset.errorMessage = text(json, u"errorMessage");
    fileset.packageUninstallable = flag(json, u"packageUninstallable");
    if (const auto value = text(json, u"installability"))
        fileset.installability = filesetInstallabilityFromString(*value);
    if (const auto value = text(json, u"uninstallability"))
        fileset.uninstallability = filesetInstallabilityFromString(*value);
    if (const auto value = text(json, u"reinstallability"))
        fileset.reinstallability = filesetInstallabilityFromString(*value);
    if (const auto value = text(json, u"rebootMode"))
        fileset.rebootMode = rebootModeFromString(*value);
    fileset.dependencies = records<KioskFilesetDependency>(json, u"dependencies", &KioskFilesetDependency::fromJson);
    fileset.dependentFilesetInstalled = flag(json, u"dependentFilesetInstalled");
    if (const auto value = text(json, u"licenseAssignment"))
        fileset.licenseAssignment = licenseAssignmentFromString(*value);
    // Not a failure: an unreadable deadline date is treated as none.
    const QJsonValue deadline = json.value(u"rebootDeadlineDate");
    if (deadline.isString())
        fileset.rebootDeadlineDate = parseInt64(deadline.toString());
    else if (deadline.isDouble())
        fileset.rebootDeadlineDate = integer(json, u"rebootDeadlineDate");
    fileset.triggerAssociationId = integer(json, u"triggerAssociationId");
    fileset.distance = integer(json, u"distance");
    return fileset;
}

QJsonObject KioskFileset::toJson() const
{
    QJsonObject json;
    // The schema's field is unsigned: a fileset that came without one goes back without one.
    json.insert(QStringLiteral("filesetId"), filesetId >= 0 ? QJsonValue(filesetId) : QJsonValue(QJsonValue::Null));
    json.insert(QStringLiteral("filesetRevisionId"), filesetRevisionId);
    json.insert(QStringLiteral("status"), wire(filesetStatusToString(status)));
    json.insert(QStringLiteral("statusTime"), orNull(statusTime));
    json.insert(QStringLiteral("progress"), orNull(progress));
    json.insert(QStringLiteral("version"), orNull(version));
    json.insert(QStringLiteral("downloadCount"), orNull(downloadCount));
    json.insert(QStringLiteral("package"), orNull(package));
    json.insert(QStringLiteral("update"), orNull(update));
    json.insert(QStringLiteral("updateAvailable"), orNull(updateAvailable));
    json.insert(QStringLiteral("isVpp"), orNull(isVpp));
    json.insert(QStringLiteral("kioskInfo"), kioskInfo.toJson());
    json.insert(QStringLiteral("errorMessage"), orNull(errorMessage));
    json.insert(QStringLiteral("packageUninstallable"), orNull(packageUninstallable));
    json.insert(QStringLiteral("installability"), wire(filesetInstallabilityToString(installability)));
    json.insert(QStringLiteral("uninstallability"), wire(filesetInstallabilityToString(uninstallability)));
    json.insert(QStringLiteral("reinstallability"), wire(filesetInstallabilityToString(reinstallability)));
    json.insert(QStringLiteral("rebootMode"), wire(rebootModeToString(rebootMode)));
    json.insert(QStringLiteral("dependencies"), toArray(dependencies));
    json.insert(QStringLiteral("dependentFilesetInstalled"), orNull(dependentFilesetInstalled));
    json.insert(QStringLiteral("licenseAssignment"), wire(licenseAssignmentToString(licenseAssignment)));
    json.insert(QStringLiteral("rebootDeadlineDate"), orNull(rebootDeadlineDate));
    json.insert(QStringLiteral("triggerAssociationId"), orNull(triggerAssociationId));
    json.insert(QStringLiteral("distance"), orNull(distance));
    return json;
}
