#pragma once
// The portal's branding: name, logo, main colour and menu-bar icon, with built-in defaults.

#include <QColor>
#include <QJsonObject>
#include <QString>

class UiSettingsModel {
public:
    QColor primaryColor;
    QString applicationName;
    QString logoFileName;
    QString logoImage;
    // Never read from the settings: always the built-in assets.
    QString trayIconMacOS = QStringLiteral("assets/images/tray-icon-macos.png");
    QString trayIconWindowsLight = QStringLiteral("assets/images/tray-icon-light.ico");
    QString trayIconWindowsDark = QStringLiteral("assets/images/tray-icon-dark.ico");
    QString trayIconLinuxLight = QStringLiteral("assets/images/tray-icon-linux-light.png");
    QString trayIconLinuxDark = QStringLiteral("assets/images/tray-icon-linux-dark.png");
    bool useColorTrayIcon = false;

    // Known keys only; values that are missing, null or (leniently) of another type give the default.
    static UiSettingsModel fromJson(const QJsonObject& json);

    // The colour-icon flag takes no part.
    bool operator==(const UiSettingsModel& other) const;
};

const QJsonObject& defaultUiSettingsJsonData();
const UiSettingsModel& defaultUiSettingsData();
