#include "portal/src/api/desktop/ControllerState.h"

#include "portal/src/api/desktop/JsonFields.h"

#include "core/foundation/ProcessFlags.h"

using namespace JsonFields;

RebootStatus RebootStatus::fromJson(const QJsonObject& json)
{
    RebootStatus status;
    status.shouldReboot = flag(json, u"shouldReboot");
    status.statusText = text(json, u"statusText");
    status.progress = number(json, u"progress");
    status.message = text(json, u"message");
    status.messageDetail = text(json, u"messageDetail");
    status.softRebootDeadline = int64Text(json, u"softRebootDeadline").value_or(kNoDeadline);
    status.forcedRebootDeadline = int64Text(json, u"forcedRebootDeadline").value_or(kNoDeadline);
    status.rebootInstallRunning = json.value(u"rebootInstallRunning") == QJsonValue(true);
    return status;
}

QJsonObject RebootStatus::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("shouldReboot"), orNull(shouldReboot));
    json.insert(QStringLiteral("statusText"), orNull(statusText));
    json.insert(QStringLiteral("progress"), orNull(progress));
    json.insert(QStringLiteral("message"), orNull(message));
    json.insert(QStringLiteral("messageDetail"), orNull(messageDetail));
    json.insert(QStringLiteral("softRebootDeadline"), softRebootDeadline);
    json.insert(QStringLiteral("forcedRebootDeadline"), forcedRebootDeadline);
    json.insert(QStringLiteral("rebootInstallRunning"), rebootInstallRunning);
    return json;
}

namespace {

bool past(qint64 deadline)
{
    if (deadline == RebootStatus::kNoDeadline || deadline > std::numeric_limits<qint64>::max() / 1000)
        return false;
    if (deadline < std::numeric_limits<qint64>::min() / 1000)
        return true;
    return deadline * 1000 < currentTimeMs();
}

} // namespace

bool RebootStatus::pastSoftDeadline() const
{
    return past(softRebootDeadline);
}

bool RebootStatus::pastForcedDeadline() const
{
    return past(forcedRebootDeadline);
}

bool RebootStatus::pastDeadline() const
{
    return pastSoftDeadline() || pastForcedDeadline();
}

bool RebootStatus::deadlineIsForced() const
{
    if (forcedRebootDeadline <= softRebootDeadline)
        return true;
    return pastSoftDeadline() && forcedRebootDeadline != kNoDeadline;
}

KioskCategory KioskCategory::fromJson(const QJsonObject& json)
{
    KioskCategory category;
    category.id = integer(json, u"id").value_or(-1);
    category.parentId = integer(json, u"parentId").value_or(-1);
    category.name = text(json, u"name").value_or(QString());
    category.iconData = text(json, u"iconData");
    category.description = text(json, u"description");
    return category;
}

QJsonObject KioskCategory::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("parentId"), parentId},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("iconData"), orNull(iconData)},
                       {QStringLiteral("description"), orNull(description)}};
}

KioskCategoryResponse KioskCategoryResponse::fromJson(const QJsonObject& json)
{
    return KioskCategoryResponse{records<KioskCategory>(json, u"categories", &KioskCategory::fromJson)};
}

QJsonObject KioskCategoryResponse::toJson() const
{
    return QJsonObject{{QStringLiteral("categories"), toArray(categories)}};
}

ModelProfile ModelProfile::fromJson(const QJsonObject& json)
{
    ModelProfile profile;
    profile.profileId = text(json, u"profileId").value_or(QString());
    profile.fsId = integer(json, u"fsId").value_or(-1);
    profile.version = integer(json, u"version").value_or(0);
    profile.reinstall = flag(json, u"reinstall");
    profile.forceReinstallCount = integer(json, u"forceReinstallCount");
    return profile;
}

QJsonObject ModelProfile::toJson() const
{
    return QJsonObject{{QStringLiteral("profileId"), profileId},
                       {QStringLiteral("fsId"), fsId},
                       {QStringLiteral("version"), version},
                       {QStringLiteral("reinstall"), orNull(reinstall)},
                       {QStringLiteral("forceReinstallCount"), orNull(forceReinstallCount)}};
}

DjangoServerData DjangoServerData::fromJson(const QJsonObject& json)
{
    DjangoServerData data;
    data.host = text(json, u"host");
    data.serverSslPort = integer(json, u"serverSslPort");
    data.sharedSecret = text(json, u"sharedSecret");
    data.enableServer = flag(json, u"enableServer");
    data.uuid = text(json, u"uuid");
    data.userData = text(json, u"userData");
    data.machineId = text(json, u"machineId");
    return data;
}

QJsonObject DjangoServerData::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("host"), orNull(host));
    json.insert(QStringLiteral("serverSslPort"), orNull(serverSslPort));
    json.insert(QStringLiteral("sharedSecret"), orNull(sharedSecret));
    json.insert(QStringLiteral("enableServer"), orNull(enableServer));
    json.insert(QStringLiteral("uuid"), orNull(uuid));
    json.insert(QStringLiteral("userData"), orNull(userData));
    json.insert(QStringLiteral("machineId"), orNull(machineId));
    return json;
}

ControllerState ControllerState::fromJson(const QJsonObject& json)
{
    ControllerState state;
    state.fileset = records<KioskFileset>(json, u"fileset", &KioskFileset::fromJson);
    state.rebootStatus = RebootStatus::fromJson(json);
    if (const auto value = object(json, u"categoryResponse"))
        state.categoryResponse = KioskCategoryResponse::fromJson(*value);
    state.itunesVppUrl = text(json, u"itunesVppUrl");
    state.allowUserDataCollection = flag(json, u"allowUserDataCollection");
    state.profiles = records<ModelProfile>(json, u"profiles", &ModelProfile::fromJson);
    state.connected = flag(json, u"connected");
    if (const auto value = object(json, u"inventorySettings"))
        state.inventorySettings = DjangoServerData::fromJson(*value);
    if (const auto value = object(json, u"mdmSettings"))
        state.mdmSettings = DjangoServerData::fromJson(*value);
    state.vppOrganizationName = text(json, u"vppOrganizationName");
    state.ignoreProfilesInfo = flag(json, u"ignoreProfilesInfo");
    state.lockedStatus = flag(json, u"lockedStatus");
    state.enrolled = flag(json, u"enrolled");
    state.deviceId = text(json, u"deviceId");
    if (const auto value = text(json, u"trackingState"))
        state.trackingState = trackingStateFromString(*value);
    return state;
}

QJsonObject ControllerState::toJson() const
{
    auto server = [](const std::optional<DjangoServerData>& data) -> QJsonValue {
        if (!data)
            return QJsonValue::Null;
        DjangoServerData shown = *data;
        // Log lines never carry a secret.
        if (shown.sharedSecret)
            shown.sharedSecret = QStringLiteral("***");
        return shown.toJson();
    };
    QJsonObject json = rebootStatus.toJson();
    json.insert(QStringLiteral("fileset"), toArray(fileset));
    json.insert(QStringLiteral("categoryResponse"),
                categoryResponse ? QJsonValue(categoryResponse->toJson()) : QJsonValue(QJsonValue::Null));
    json.insert(QStringLiteral("itunesVppUrl"), orNull(itunesVppUrl));
    json.insert(QStringLiteral("allowUserDataCollection"), orNull(allowUserDataCollection));
    json.insert(QStringLiteral("profiles"), toArray(profiles));
    json.insert(QStringLiteral("connected"), orNull(connected));
    json.insert(QStringLiteral("inventorySettings"), server(inventorySettings));
    json.insert(QStringLiteral("mdmSettings"), server(mdmSettings));
    json.insert(QStringLiteral("vppOrganizationName"), orNull(vppOrganizationName));
    json.insert(QStringLiteral("ignoreProfilesInfo"), orNull(ignoreProfilesInfo));
    json.insert(QStringLiteral("lockedStatus"), orNull(lockedStatus));
    json.insert(QStringLiteral("enrolled"), orNull(enrolled));
    json.insert(QStringLiteral("deviceId"), orNull(deviceId));
    json.insert(QStringLiteral("trackingState"), orNull(trackingStateToString(trackingState)));
    return json;
}
