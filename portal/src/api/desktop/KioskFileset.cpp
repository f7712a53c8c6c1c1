#include "portal/src/api/desktop/KioskFileset.h"

#include "portal/src/api/desktop/JsonFields.h"

using namespace JsonFields;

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
    json.insert(QStringLiteral("status"), orNull(filesetStatusToString(status)));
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
    json.insert(QStringLiteral("installability"), orNull(filesetInstallabilityToString(installability)));
    json.insert(QStringLiteral("uninstallability"), orNull(filesetInstallabilityToString(uninstallability)));
    json.insert(QStringLiteral("reinstallability"), orNull(filesetInstallabilityToString(reinstallability)));
    json.insert(QStringLiteral("rebootMode"), orNull(rebootModeToString(rebootMode)));
    json.insert(QStringLiteral("dependencies"), toArray(dependencies));
    json.insert(QStringLiteral("dependentFilesetInstalled"), orNull(dependentFilesetInstalled));
    json.insert(QStringLiteral("licenseAssignment"), orNull(licenseAssignmentToString(licenseAssignment)));
    json.insert(QStringLiteral("rebootDeadlineDate"), orNull(rebootDeadlineDate));
    json.insert(QStringLiteral("triggerAssociationId"), orNull(triggerAssociationId));
    json.insert(QStringLiteral("distance"), orNull(distance));
    return json;
}
