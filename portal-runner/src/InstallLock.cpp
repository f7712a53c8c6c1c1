#include "portal-runner/src/InstallLock.h"

#include "portal-runner/platform/SystemLog.h"

#include <QStringList>

#include <vector>

QColor InstallLock::overlayColor()
{
    return QColor::fromRgbF(0, 0, 0, 0.85f);
}

const QString& InstallLock::quitFinderKey()
{
    static const QString key = QStringLiteral("installLockQuitFinder");
    return key;
}

const QString& InstallLock::finderBundleIdentifier()
{
    static const QString identifier = QStringLiteral("com.apple.finder");
    return identifier;
}

int& InstallLock::finderRelaunchDelayMs()
{
    static int delay = 5000;
    return delay;
}

std::pair<MethodChannel, std::shared_ptr<InstallLock>> InstallLock::registerChannel(RunnerServices& services,
                                                                                    Kiosk::NativeWindow* window)
{
    auto lock = std::make_shared<InstallLock>(services);
    lock->setWindow(window);
    MethodChannel channel(KioskChannels::kInstallLock, MethodChannelMessenger::Side::Runner, services.messenger);
    lock->relaunchFinderAtStartup();
    std::weak_ptr<InstallLock> weak = lock;
    channel.setMethodCallHandler([weak](const QString& method, const QVariant&,
                                        const MethodChannelMessenger::ReplyCallback& reply) {
        if (method == QLatin1String("lock")) {
            if (auto strong = weak.lock())
                strong->lock();
        } else if (method == QLatin1String("unlock")) {
            if (auto strong = weak.lock())
                strong->unlock();
        } else {
            return reply(MethodReply::notImplemented());
        }
        reply(MethodReply::value());
    });
    return {channel, lock};
}

InstallLock::InstallLock(RunnerServices& services) : m_services(services) {}

void InstallLock::lock()
{
    if (m_savedWindowState || !m_window)
        return;
    Kiosk::NativeWindow& window = *m_window;
    m_savedWindowState = WindowState{window.frame(), window.styleMask(), window.level(), window.collectionBehavior(),
                                     window.isMovable()};
    quitFinder();
    disableQuitShortcuts();
    Kiosk::KioskApplication& application = m_services.application;
    application.activateIgnoringOtherApps();
    application.setPresentationOptions(lockedPresentationOptions);
    window.setStyleMask(lockedStyleMask);
    window.setLevel(kioskLevel);
    window.setCollectionBehavior(lockedCollectionBehavior);
    window.setMovable(false);
    reconcileScreens();
    if (m_window) {
        m_window->makeKeyAndOrderFront();
        m_window->orderFrontRegardless();
    }
    // Connections made on this object end with it.
    m_observers = {
        connect(&application, &Kiosk::KioskApplication::screenParametersChanged, this, &InstallLock::reconcileScreens),
        connect(&application, &Kiosk::KioskApplication::didResignActive, this,
                [this] {
                    if (!m_savedWindowState)
                        return;
                    m_services.application.activateIgnoringOtherApps();
                    if (m_window)
                        m_window->orderFrontRegardless();
                }),
    };
    m_screensTimer = std::make_unique<QTimer>();
    m_screensTimer->setInterval(1000);
    connect(m_screensTimer.get(), &QTimer::timeout, this, &InstallLock::reconcileScreens);
    m_screensTimer->start();
}

void InstallLock::unlock()
{
    if (!m_savedWindowState)
        return;
    const WindowState saved = *m_savedWindowState;
    m_savedWindowState.reset();
    m_screensTimer.reset();
    for (const QMetaObject::Connection& observer : std::as_const(m_observers))
        QObject::disconnect(observer);
    m_observers.clear();
    for (const auto& overlay : m_overlays)
        overlay->orderOut();
    m_overlays.clear();
    m_services.application.setPresentationOptions(0);
    if (m_window) {
        m_window->setStyleMask(saved.styleMask);
        m_window->setLevel(saved.level);
        m_window->setCollectionBehavior(saved.collectionBehavior);
        m_window->setMovable(saved.isMovable);
        m_window->setFrame(saved.frame, true);
        bool onScreen = false;
        const auto screens = m_services.application.screens();
        for (const Kiosk::Screen& screen : screens)
            onScreen = onScreen || screen.visibleFrame.intersects(saved.frame);
        if (!onScreen)
            m_window->center();
    }
    restoreQuitShortcuts();
    relaunchFinder();
}

void InstallLock::reconcileScreens()
{
    const QList<Kiosk::Screen> screens = m_services.application.screens();
    if (m_overlays.size() == size_t(screens.size())) {
        for (qsizetype i = 0; i < screens.size(); ++i) {
            const QRectF& frame = screens.at(i).frame;
            if (m_overlays.at(size_t(i))->frame() != frame) {
                Kiosk::systemLog(QStringLiteral("[InstallLock] moving an overlay to %1").arg(rectText(frame)));
                m_overlays.at(size_t(i))->setFrame(frame, true);
            }
        }
        for (const auto& overlay : m_overlays)
            overlay->orderFrontRegardless();
    } else {
        QStringList frames;
        for (const Kiosk::Screen& screen : screens)
            frames.append(rectText(screen.frame));
        Kiosk::systemLog(QStringLiteral("[InstallLock] %1 screen(s): %2").arg(screens.size()).arg(frames.join(QStringLiteral(", "))));
        for (const auto& overlay : m_overlays)
            overlay->orderOut();
        m_overlays.clear();
        const Kiosk::OverlayStyle style{overlayLevel, lockedCollectionBehavior, overlayColor()};
        for (const Kiosk::Screen& screen : screens) {
            auto overlay = m_services.application.createOverlay(screen.frame, style);
            overlay->setFrame(screen.frame, false);
            overlay->orderFrontRegardless();
            m_overlays.push_back(std::move(overlay));
        }
    }
    if (!m_window)
        return;
    std::optional<Kiosk::Screen> target = screenShowing(m_window->frame());
    if (!target && !screens.isEmpty())
        target = screens.first();
    if (!target)
        return;
    if (m_window->frame() != target->frame)
        m_window->setFrame(target->frame, true);
    m_window->orderFrontRegardless();
}

std::optional<Kiosk::Screen> InstallLock::screenShowing(const QRectF& frame) const
{
    const QPointF centre = frame.center();
    const auto screens = m_services.application.screens();
    for (const Kiosk::Screen& screen : screens) {
        // A frame contains the points of its lower and left edges, not of its upper and right.
        const QRectF& s = screen.frame;
        if (centre.x() >= s.left() && centre.x() < s.left() + s.width() && centre.y() >= s.top()
            && centre.y() < s.top() + s.height())
            return screen;
    }
    return m_services.application.mainScreen();
}

void InstallLock::quitFinder()
{
    const auto finders = m_services.workspace.runningApplicationsWithBundleIdentifier(finderBundleIdentifier());
    if (finders.isEmpty())
        return;
    m_services.userDefaults.setBool(quitFinderKey(), true);
    for (const Kiosk::RunningApplication& finder : finders)
        m_services.workspace.terminate(finder);
}

void InstallLock::relaunchFinder()
{
    if (m_services.userDefaults.boolValue(quitFinderKey()) != true)
        return;
    m_services.userDefaults.remove(quitFinderKey());
    if (!m_services.workspace.runningApplicationsWithBundleIdentifier(finderBundleIdentifier()).isEmpty())
        return;
    const QString location = m_services.workspace.applicationPathForBundleIdentifier(finderBundleIdentifier());
    if (location.isEmpty())
        return;
    m_services.workspace.openApplication(location, false);
}

void InstallLock::relaunchFinderAtStartup()
{
    if (m_services.userDefaults.boolValue(quitFinderKey()) != true)
        return;
    QPointer<InstallLock> weak(this);
    QTimer::singleShot(finderRelaunchDelayMs(), this, [weak] {
        if (weak && !weak->m_savedWindowState)
            weak->relaunchFinder();
    });
}

void InstallLock::disableQuitShortcuts()
{
    m_quitShortcuts.clear();
    const auto items = menuItems(&m_services.application.mainMenu());
    for (Kiosk::MenuItem* item : items) {
        if (item->action() == Kiosk::MenuItem::Action::Terminate)
            m_quitShortcuts.append({QPointer<Kiosk::MenuItem>(item), item->keyEquivalent()});
    }
    for (const auto& [item, key] : std::as_const(m_quitShortcuts)) {
        if (item)
            item->setKeyEquivalent(QString());
    }
}

void InstallLock::restoreQuitShortcuts()
{
    for (const auto& [item, key] : std::as_const(m_quitShortcuts)) {
        if (item)
            item->setKeyEquivalent(key);
    }
    m_quitShortcuts.clear();
}

QList<Kiosk::MenuItem*> InstallLock::menuItems(const Kiosk::Menu* menu)
{
    QList<Kiosk::MenuItem*> items;
    if (!menu)
        return items;
    for (Kiosk::MenuItem* item : menu->items()) {
        items.append(item);
        items.append(menuItems(item->submenu()));
    }
    return items;
}

QString InstallLock::rectText(const QRectF& rect)
{
    const auto number = [](double value) { return QString::number(value, 'g', 17); };
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(number(rect.x()), number(rect.y()), number(rect.width()), number(rect.height()));
}
