/*
 * Builds the branding from a JSON object, with a built-in default for each unusable value.
 * fromJson falls back to the table of defaultUiSettingsJsonData, and defaultUiSettingsData sends
 * that same table through fromJson, so defaults and real settings share one conversion. Both
 * defaults are made once, on first use, and handed out by const reference.
 */
#include "portal/src/themes/UiSettingsModel.h"

#include "portal/src/themes/HexColor.h"

namespace {

// An empty string is still a string, so it is kept and does not bring back the default. A missing
// key yields an undefined value, which isString rejects just like null or a number.
QString textOr(const QJsonObject& json, const QString& key, const QJsonObject& defaults)
{
    const QJsonValue value = json.value(key);
    return value.isString() ? value.toString() : defaults.value(key).toString();
}

} // namespace

const QJsonObject& defaultUiSettingsJsonData()
{
    static const QJsonObject data{
        {QStringLiteral("primary_color"), QStringLiteral("#0465DA")},
        {QStringLiteral("kiosk_app_name"), QStringLiteral("Halvex Kiosk")},
        {QStringLiteral("kiosk_app_logo_filename"), QString()},
        {QStringLiteral("logo_image"), QString()},
        {QStringLiteral("tray_icon_macos"), QStringLiteral("assets/images/tray-icon-macos.png")},
        {QStringLiteral("tray_icon_windows_light"), QStringLiteral("assets/images/tray-icon-light.ico")},
        {QStringLiteral("tray_icon_windows_dark"), QStringLiteral("assets/images/tray-icon-dark.ico")},
        {QStringLiteral("use_color_tray_icon"), false},
    };
    return data;
}

const UiSettingsModel& defaultUiSettingsData()
{
    // fromJson must not call this function, or the static would be initialised from within itself.
    static const UiSettingsModel model = UiSettingsModel::fromJson(defaultUiSettingsJsonData());
    return model;
}

UiSettingsModel UiSettingsModel::fromJson(const QJsonObject& json)
{
    const QJsonObject& defaults = defaultUiSettingsJsonData();
    UiSettingsModel model;
    const QJsonValue colour = json.value(QStringLiteral("primary_color"));
    const std::optional<QString> colourText = colour.isString() ? std::optional(colour.toString()) : std::nullopt;
    // isValidHex turns down an absent text, so the dereference happens only when there is one.
    // "blue" or a JSON number gives the default #0465DA.
    model.primaryColor = hexToColor(isValidHex(colourText) ? *colourText
                                                           : defaults.value(QStringLiteral("primary_color")).toString());
    model.applicationName = textOr(json, QStringLiteral("kiosk_app_name"), defaults);
    model.logoFileName = textOr(json, QStringLiteral("kiosk_app_logo_filename"), defaults);
    model.logoImage = textOr(json, QStringLiteral("logo_image"), defaults);
    const QJsonValue colourIcon = json.value(QStringLiteral("use_color_tray_icon"));
    model.useColorTrayIcon = colourIcon.isBool() ? colourIcon.toBool()
                                                 : defaults.value(QStringLiteral("use_color_tray_icon")).toBool();
    return model;
}

bool UiSettingsModel::operator==(const UiSettingsModel& other) const
{
    // Colours compare as 8-bit ARGB, so differences in QColor's internal format or finer precision
    // do not count.
    return primaryColor.rgba() == other.primaryColor.rgba() && applicationName == other.applicationName
           && logoFileName == other.logoFileName && logoImage == other.logoImage
           && trayIconMacOS == other.trayIconMacOS && trayIconWindowsLight == other.trayIconWindowsLight
           && trayIconWindowsDark == other.trayIconWindowsDark && trayIconLinuxLight == other.trayIconLinuxLight
           && trayIconLinuxDark == other.trayIconLinuxDark;
}
