#include "portal/src/services/DesktopSystemTray.h"

#include <QPointer>
#include <QTimer>

namespace {
const QString kTrayAsset = QStringLiteral("assets/images/tray-icon-macos.png");
}

DesktopSystemTray::DesktopSystemTray(TrayFacility& facility, DesktopWindowManager* windowManager, QObject* parent)
    : QObject(parent), m_facility(facility), m_windowManager(windowManager)
{
    connect(&m_facility, &TrayFacility::leftButtonPressed, this, [this] {
        if (m_windowManager) {
            m_windowManager->show();
            m_windowManager->focus();
        }
    });
    connect(&m_facility, &TrayFacility::rightButtonPressed, this, [this] { m_facility.popUpContextMenu(); });
}

void DesktopSystemTray::setUiSettings(const UiSettingsModel& settings)
{
    if (m_settings && *m_settings == settings && m_settings->useColorTrayIcon == settings.useColorTrayIcon)
        return;
    m_settings = settings;
    updateIcon();
}

void DesktopSystemTray::setVisible(bool visible)
{
    if (visible == m_wantedVisible)
        return;
    m_wantedVisible = visible;
    updateIcon();
}

void DesktopSystemTray::setDarkAppearance(bool dark)
{
    m_dark = dark;
    updateIcon();
}

void DesktopSystemTray::dispose()
{
    m_facility.disconnect(this);
}

void DesktopSystemTray::updateIcon()
{
    if (!m_settings)
        return;
    if (!m_shown && m_wantedVisible) {
        m_shown = true;
        m_iconInUse = kTrayAsset;
        m_facility.setIcon(kTrayAsset, !m_settings->useColorTrayIcon);
        m_facility.setToolTip(m_settings->applicationName);
    } else if (m_shown && !m_wantedVisible) {
        m_shown = false;
        m_iconInUse.clear();
        // One turn of the event loop first, as the facility asks.
        QPointer<DesktopSystemTray> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && !self->m_shown)
                self->m_facility.destroy();
        });
    } else if (m_shown && m_iconInUse != kTrayAsset) {
        m_iconInUse = kTrayAsset;
        m_facility.setIcon(kTrayAsset, !m_settings->useColorTrayIcon);
    }
}
