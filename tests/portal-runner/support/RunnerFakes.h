/*
 * The fakes answer the runner from plain public members that a test sets beforehand, and note its
 * calls in counters and lists that the test reads afterwards. Events run the other way: helpers
 * such as changeScreens(), launch() and resign() emit the signals of the Kiosk base classes, so
 * the test plays the part of the system. Where a helper changes state as well, it does so before
 * emitting, and a slot that asks the fake again sees the new state. RunnerFixture holds one of
 * each service fake and keeps what reaches the portal side in its own lists.
 */
#pragma once
// Stand-ins for the runner's platform services, filled and inspected by the tests, and a
// fixture that wires them into RunnerServices with a messenger of its own and a recording
// portal side.

#include "portal-runner/src/RunnerServices.h"

#include "portal/src/channels/MethodChannel.h"

#include <QList>
#include <QMap>
#include <QMetaMethod>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace runnertest {

class FakeNativeWindow : public Kiosk::NativeWindow {
    Q_OBJECT
public:
    QRectF frame() const override { return m_frame; }
    // The second argument is ignored, so the new frame is in place at once. frameChanges counts
    // calls, including those that set the same frame again.
    void setFrame(const QRectF& frame, bool) override { m_frame = frame; ++frameChanges; }
    unsigned styleMask() const override { return m_styleMask; }
    void setStyleMask(unsigned mask) override { m_styleMask = mask; }
    int level() const override { return m_level; }
    void setLevel(int level) override { m_level = level; }
    unsigned collectionBehavior() const override { return m_behavior; }
    void setCollectionBehavior(unsigned behavior) override { m_behavior = behavior; }
    bool isMovable() const override { return m_movable; }
    void setMovable(bool movable) override { m_movable = movable; }
    bool isVisible() const override { return m_visible; }
    void setVisible(bool visible) override { m_visible = visible; }
    // Both ordering calls make the window visible but count separately, so a test can tell which
    // one the runner used; setVisible() touches neither counter.
    void makeKeyAndOrderFront() override
    {
        m_visible = true;
        ++keyAndFront;
    }
    void orderFrontRegardless() override
    {
        m_visible = true;
        ++frontRegardless;
    }
    // Only counted: m_frame stays where it was, so a test checks centred and not the position.
    void center() override { ++centred; }

    QRectF m_frame{100, 100, 1024, 700};
    unsigned m_styleMask = 15;
    int m_level = 0;
    unsigned m_behavior = 0;
    bool m_movable = true;
    bool m_visible = false;
    int frameChanges = 0;
    int keyAndFront = 0;
    int frontRegardless = 0;
    int centred = 0;
};

// Kept apart from the overlay window and shared through FakeApplication::overlays, so a test can
// still read what became of an overlay once the window object is gone.
struct OverlayRecord {
    QRectF frame;
    Kiosk::OverlayStyle style;
    bool front = false;
    bool orderedOut = false;
    bool destroyed = false;
};

class FakeApplication : public Kiosk::KioskApplication {
    Q_OBJECT
public:
    QStringList arguments() const override { return m_arguments; }
    QString bundleIdentifier() const override { return m_bundleIdentifier; }
    // Only counted, so the test process goes on after the runner has asked to quit.
    void terminate() override { ++terminateRequests; }
    QList<Kiosk::NativeWindow*> windows() override { return m_windows; }
    void activateIgnoringOtherApps() override { ++activations; }
    unsigned presentationOptions() const override { return m_options; }
    void setPresentationOptions(unsigned options) override { m_options = options; }
    QList<Kiosk::Screen> screens() const override { return m_screens; }
    std::optional<Kiosk::Screen> mainScreen() const override { return m_mainScreen; }
    std::unique_ptr<Kiosk::OverlayWindow> createOverlay(const QRectF& contentRect, const Kiosk::OverlayStyle& style) override;

    // Sets the screens and tells the application they changed.
    void changeScreens(const QList<Kiosk::Screen>& screens)
    {
        // Stored before the signal, so a slot that calls screens() gets the new list. m_mainScreen
        // is left alone; a test that needs another main screen sets it before calling this.
        m_screens = screens;
        Q_EMIT screenParametersChanged();
    }
    void resignActive() { Q_EMIT didResignActive(); }
    // The overlays that exist now, in creation order.
    QList<OverlayRecord> liveOverlays() const;

    QStringList m_arguments{QStringLiteral("/Applications/Halvex Kiosk")};
    QString m_bundleIdentifier = QStringLiteral("com.halvex.river2");
    // Plain pointers that the fake does not delete: the test owns the windows and keeps them alive
    // while they are listed.
    QList<Kiosk::NativeWindow*> m_windows;
    unsigned m_options = 0;
    // The second rectangle starts at 25 and is 875 high, so it ends at 900 like the first and
    // differs only by a strip of 25. m_mainScreen holds its own copy of the same values.
    QList<Kiosk::Screen> m_screens{{QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875)}};
    std::optional<Kiosk::Screen> m_mainScreen = Kiosk::Screen{QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875)};
    int terminateRequests = 0;
    int activations = 0;
    std::vector<std::shared_ptr<OverlayRecord>> overlays; // every overlay ever made
};

class FakeWorkspace : public Kiosk::Workspace {
    Q_OBJECT
public:
    QList<Kiosk::RunningApplication> runningApplications() override { return running; }
    QString applicationPathForBundleIdentifier(const QString& id) override { return installed.value(id); }
    QImage iconForFile(const QString& path) override { return icons.value(path); }
    // The pid is recorded even when the request is refused. With terminateDelivers false the
    // answer is false and running is unchanged; with removeOnTerminate false the answer is true
    // but the application stays listed, as one that ignores the request would. No
    // applicationTerminated signal goes out here; quit() sends it.
    bool terminate(const Kiosk::RunningApplication& application) override
    {
        terminated.append(application.pid);
        if (!terminateDelivers)
            return false;
        if (removeOnTerminate)
            running.removeIf([&](const auto& a) { return a.pid == application.pid; });
        return true;
    }
    bool openApplication(const QString& path, bool activate) override
    {
        opened.append({path, activate});
        return true;
    }
    // True while at least one of the two signals has a receiver, so it turns false only when both
    // are disconnected. isSignalConnected() is protected in QObject, which is why the question is
    // answered inside the class.
    bool observed() const
    {
        return isSignalConnected(QMetaMethod::fromSignal(&Workspace::applicationLaunched))
               || isSignalConnected(QMetaMethod::fromSignal(&Workspace::applicationTerminated));
    }
    void launch(const Kiosk::RunningApplication& application)
    {
        running.append(application);
        Q_EMIT applicationLaunched(application);
    }
    // Taken by value because the terminated flag is set on the copy that the signal carries. Every
    // entry with this pid is removed first, so a slot reading runningApplications() no longer
    // finds it.
    void quit(Kiosk::RunningApplication application)
    {
        running.removeIf([&](const auto& a) { return a.pid == application.pid; });
        application.terminated = true;
        Q_EMIT applicationTerminated(application);
    }

    QList<Kiosk::RunningApplication> running;
    QMap<QString, QString> installed;
    QMap<QString, QImage> icons;
    QList<qint32> terminated;
    bool terminateDelivers = true;
    bool removeOnTerminate = true;
    QList<std::pair<QString, bool>> opened;
};

class FakeWindowServer : public Kiosk::WindowServer {
public:
    QVariant windowDescriptions() override { return answer; }
    // Adds one window description.
    void addWindow(qint64 pid, int layer);
    // A QVariant and not a list, so a test can also put in an invalid value or one of another
    // type.
    QVariant answer = QVariantList();
};

class FakeNotifications : public Kiosk::DistributedNotifications {
    Q_OBJECT
public:
    // Delivery is synchronous: matching observers, the poster's own included, have run before this
    // returns.
    void post(const QString& name) override
    {
        posted.append(name);
        deliver(name);
    }
    void addObserver(const QString& name, std::function<void()> observer) override
    {
        observers.append({name, std::move(observer)});
    }
    // Called directly, it acts as a notification from elsewhere: observers of exactly this name
    // run, in the order they were added, and posted stays unchanged.
    void deliver(const QString& name)
    {
        for (const auto& [observed, observer] : observers) {
            if (observed == name)
                observer();
        }
    }
    QStringList posted;
    QList<std::pair<QString, std::function<void()>>> observers;
};

class FakeSessionMonitor : public Kiosk::SessionMonitor {
    Q_OBJECT
public:
    void resign() { Q_EMIT sessionDidResignActive(); }
    void becomeActive() { Q_EMIT sessionDidBecomeActive(); }
};

class FakeUserDefaults : public Kiosk::UserDefaults {
public:
    std::optional<bool> boolValue(const QString& key) override
    {
        // A key that was never set gives nullopt, which differs from a stored false; value() alone
        // would return false for both.
        return values.contains(key) ? std::optional<bool>(values.value(key)) : std::nullopt;
    }
    void setBool(const QString& key, bool value) override { values.insert(key, value); }
    void remove(const QString& key) override { values.remove(key); }
    QMap<QString, bool> values;
};

Kiosk::RunningApplication app(qint32 pid, const QString& bundleIdentifier, const QString& name = QString(),
                              const QString& path = QString(),
                              Kiosk::ActivationPolicy policy = Kiosk::ActivationPolicy::Regular);

// The fakes wired together, with the portal's side of every channel recorded.
class RunnerFixture {
public:
    struct PortalCall {
        QString channel;
        QString method;
        QVariant arguments;
    };

    RunnerFixture();
    ~RunnerFixture();

    // Calls the runner's handler as the portal does and waits (bounded) for the answer.
    MethodReply call(const QString& channel, const QString& method, const QVariant& arguments = QVariant());
    QList<PortalCall> portalCalls(const QString& channel, const QString& method = QString()) const;
    // The system-log lines written since the fixture was made.
    const QStringList& logLines() const { return m_log; }

    // Members are destroyed in reverse order, so services and messenger go before the fakes
    // declared above them. Keep that order when adding a fake.
    FakeApplication application;
    FakeWorkspace workspace;
    FakeWindowServer windowServer;
    FakeNotifications notifications;
    FakeSessionMonitor sessionMonitor;
    FakeUserDefaults userDefaults;
    MethodChannelMessenger messenger;
    RunnerServices services;

private:
    QList<PortalCall> m_portalCalls;
    QStringList m_log;
};

} // namespace runnertest
