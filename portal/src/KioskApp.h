#pragma once
// The root of the user interface: the QML engine with the portal's translation installed, the
// root state as the context property "kiosk", the screens' factory as "screens", and the main
// window of KioskApp.qml (configured, not shown: the home screen and the tray show it).

#include "portal/src/KioskAppState.h"
#include "portal/src/screens/PortalScreens.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <memory>

class KioskApp {
public:
    KioskApp(ServerApi& api, std::unique_ptr<Translate> translate, const UiSettingsModel& uiSettings,
             const WindowOptions& windowOptions);
    ~KioskApp();

    // The portal's own QML types, once per process (start does it too).
    static void registerQmlTypes();
    // False when the screens could not be loaded (the engine's warnings say why).
    bool start();
    QQuickWindow* window() const;
    KioskAppState& state() { return *m_state; }
    // The screens' factory of their state objects, the context property "screens".
    PortalScreens& screens() { return *m_screens; }
    QQmlApplicationEngine& engine() { return m_engine; }
    // The home screen's hand-over of the branding it read: replaces the settings and re-themes
    // every screen at once.
    void _onChangeUiSettings(const UiSettingsModel& settings) { m_state->setUiSettings(settings); }

private:
    std::unique_ptr<KioskAppState> m_state;
    std::unique_ptr<PortalScreens> m_screens;
    QQmlApplicationEngine m_engine;
};
