#pragma once
// What the runner asks of its own application object and of the desktop it runs on: quitting,
// the process's arguments and bundle identifier, activation, the presentation options (Dock,
// menu bar, process switching …), the screens, cover windows over them, and the notices that
// the screens changed or the application lost activation. QtKioskApplication is the one over
// QGuiApplication; tests stand in a fake. Main thread only.

#include "portal-runner/platform/Menu.h"
#include "portal-runner/platform/NativeWindow.h"
#include "portal-runner/platform/OverlayWindow.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QStringList>

#include <memory>
#include <optional>

namespace Kiosk {

struct Screen {
    QRectF frame;
    QRectF visibleFrame; // without menu bar, panels and Dock
};

class KioskApplication : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QStringList arguments() const = 0;
    // The main bundle's identifier; empty when it has none.
    virtual QString bundleIdentifier() const = 0;
    // The ordinary, asynchronous termination request.
    virtual void terminate() = 0;

    // The application's windows, in the order they were made.
    virtual QList<NativeWindow*> windows() = 0;
    virtual void activateIgnoringOtherApps() = 0;
    virtual unsigned presentationOptions() const = 0;
    virtual void setPresentationOptions(unsigned options) = 0;

    virtual QList<Screen> screens() const = 0;
    // The screen with the keyboard focus; none when there is no screen.
    virtual std::optional<Screen> mainScreen() const = 0;
    virtual std::unique_ptr<OverlayWindow> createOverlay(const QRectF& contentRect, const OverlayStyle& style) = 0;

    // Owned by the application object.
    Menu& mainMenu() { return m_mainMenu; }

Q_SIGNALS:
    void screenParametersChanged();
    void didResignActive();

private:
    Menu m_mainMenu;
};

} // namespace Kiosk
