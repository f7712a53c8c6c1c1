/*
 * Converts the daemon's state from JSON to the struct and back. Reading goes key by key through
 * the JsonFields helpers and hands nested objects to the fromJson of their own types. Writing is
 * not an exact inverse: it masks the shared secrets, so a state read back from its output would
 * hold the mask instead.
 */
#include "portal/src/api/desktop/ControllerState.h"

#include "portal/src/api/desktop/JsonFields.h"

using namespace JsonFields;

ControllerState ControllerState::fromJson(const QJsonObject& json)
{
    ControllerState state;
    state.fileset = records<KioskFileset>(json, u"fileset", &KioskFileset::fromJson);
    // The reboot fields sit at the top level of the state, not in an object of their own, so the
    // whole object is passed on.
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
    // Without a text here the field keeps its initial value, untracked, whereas the other optional
    // fields start out empty.
    if (const auto value = text(json, u"trackingState"))
        state.trackingState = trackingStateFromString(*value);
    return state;
}

QJsonObject ControllerState::toJson() const
{
    // Works on a copy, so the state itself keeps the real secret. A record without a secret gets
    // no mask, which keeps the two cases distinguishable in the output.
    auto server = [](const std::optional<DjangoServerData>& data) -> QJsonValue {
        if (!data)
            return QJsonValue::Null;
        DjangoServerData shown = *data;
        // Log lines never carry a secret.
        if (shown.sharedSecret)
            shown.sharedSecret = QStringLiteral("***");
        return shown.toJson();
    };
    // Starts from the reboot keys because they share the top level; a later insert under the same
    // key would replace one of them.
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
