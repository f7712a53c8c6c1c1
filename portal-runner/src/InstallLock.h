#pragma once
// The channel "halvex/river2/installLock". While an installation that ends in a restart runs,
// "lock" covers the desktop: the window takes the whole of its screen above everything, every
// screen gets a dark overlay, the Dock, the menu bar, process switching, force quit, hiding
// and the quit shortcuts are switched off, and Finder is quit. "unlock" gives everything back
// as it was and starts Finder again. A Finder quit by a lock that never ended (the runner
// crashed) is started again a few seconds after the next start.
//
// One per main window, which holds it strongly; the handler, observers and timers hold it
// weakly and do nothing once it is gone. Destroying it does not unlock. Main thread only.

#include "portal-runner/src/RunnerServices.h"

#include "portal/src/channels/MethodChannel.h"

#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>

class InstallLock : public QObject {
    Q_OBJECT
public:
    struct WindowState {
        QRectF frame;
        unsigned styleMask = 0;
        int level = 0;
        unsigned collectionBehavior = 0;
        bool isMovable = true;
    };

    static constexpr int overlayLevel = 1000;
    static constexpr int kioskLevel = 1001;
    static QColor overlayColor();
    static constexpr unsigned lockedPresentationOptions = 378;
    static constexpr unsigned lockedCollectionBehavior = 337;
    static constexpr unsigned lockedStyleMask = 0;
    static const QString& quitFinderKey();     // "installLockQuitFinder"
    static const QString& finderBundleIdentifier();
    // How long after start-up a Finder left closed is started again (5 s; tests shorten it).
    static int& finderRelaunchDelayMs();

    // Creates the lock for window (which may be attached later), the channel, the start-up
    // Finder check and the handler.
    static std::pair<MethodChannel, std::shared_ptr<InstallLock>> registerChannel(RunnerServices& services,
                                                                                  Kiosk::NativeWindow* window);

    explicit InstallLock(RunnerServices& services);

    void setWindow(Kiosk::NativeWindow* window) { m_window = window; }
    void lock();
    void unlock();

    bool isLocked() const { return m_savedWindowState.has_value(); }
    const std::optional<WindowState>& savedWindowState() const { return m_savedWindowState; }
    int overlayCount() const { return int(m_overlays.size()); }
    bool screensTimerActive() const { return m_screensTimer && m_screensTimer->isActive(); }

    void reconcileScreens();
    std::optional<Kiosk::Screen> screenShowing(const QRectF& frame) const;
    static QList<Kiosk::MenuItem*> menuItems(const Kiosk::Menu* menu);
    // The platform's text of a rectangle: "{{x, y}, {width, height}}".
    static QString rectText(const QRectF& rect);

private:
    void quitFinder();
    void relaunchFinder();
    void relaunchFinderAtStartup();
    void disableQuitShortcuts();
    void restoreQuitShortcuts();

    RunnerServices& m_services;
    QPointer<Kiosk::NativeWindow> m_window;
    std::optional<WindowState> m_savedWindowState;
    std::vector<std::unique_ptr<Kiosk::OverlayWindow>> m_overlays;
    QList<QMetaObject::Connection> m_observers;
    std::unique_ptr<QTimer> m_screensTimer;
    QList<std::pair<QPointer<Kiosk::MenuItem>, QString>> m_quitShortcuts;
};
