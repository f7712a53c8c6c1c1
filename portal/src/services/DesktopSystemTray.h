#pragma once
// The portal's menu-bar icon: shown while wanted and while branding settings are known, with
// the portal's name as tooltip. A left press shows and focuses the window, a right press pops
// up the (empty) context menu.

#include "portal/src/services/DesktopWindowManager.h"
#include "portal/src/services/TrayFacility.h"
#include "portal/src/themes/UiSettingsModel.h"

#include <QObject>

#include <optional>

class DesktopSystemTray : public QObject {
    Q_OBJECT
public:
    // Neither is owned; both must outlive the tray.
    DesktopSystemTray(TrayFacility& facility, DesktopWindowManager* windowManager, QObject* parent = nullptr);

    void setUiSettings(const UiSettingsModel& settings);
    void setVisible(bool visible);
    // A change of the system's light or dark appearance; the icon is the same in both.
    void setDarkAppearance(bool dark);
    void dispose();

    bool shown() const { return m_shown; }
    const QString& iconInUse() const { return m_iconInUse; }

private:
    void updateIcon();

    TrayFacility& m_facility;
    DesktopWindowManager* m_windowManager;
    bool m_wantedVisible = true;
    bool m_shown = false;
    bool m_dark = false;
    QString m_iconInUse;
    std::optional<UiSettingsModel> m_settings;
};
