#pragma once
// The root of the user interface: the QML engine with the portal's translation installed, the
// root state as the context property "kiosk", and the main window of KioskApp.qml (configured,
// not shown: the home screen and the tray show it).

#include "portal/src/KioskAppState.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <memory>

class KioskApp {
public:
    KioskApp(ServerApi& api, std::unique_ptr<Translate> translate, const UiSettingsModel& uiSettings,
             const WindowOptions& windowOptions);
    ~KioskApp();

    // False when the screens could not be loaded (the engine's warnings say why).
    bool start();
    QQuickWindow* window() const;
    KioskAppState& state() { return *m_state; }
    QQmlApplicationEngine& engine() { return m_engine; }

private:
    std::unique_ptr<KioskAppState> m_state;
    QQmlApplicationEngine m_engine;
};
