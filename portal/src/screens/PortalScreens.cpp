/*
 * Builds the C++ state objects behind the QML views and wires them to the API, the kiosk state,
 * the window and the services. The usual path is to construct a state, pass it through handOver
 * for its ownership and then start or open it; filesetActions instead parents its states to the
 * fileset view. Server updates also run through watchLink, which compares live connection and
 * account values with remembered ones. The window callback may be empty or return null, so every
 * use tests both.
 */
#include "portal/src/screens/PortalScreens.h"

#include "portal/src/DependencyContainer.h"
#include "portal/src/screens/RunningApplicationsListState.h"
#include "portal/src/screens/fileset/DesktopFilesetDetailsScreenState.h"
#include "portal/src/screens/fileset/FilesetActionsState.h"
#include "portal/src/screens/fileset/FilesetInstallationStatusLib.h"
#include "portal/src/screens/fileset/FilesetStatusReport.h"
#include "portal/src/screens/home/DesktopHomeScreenState.h"
#include "portal/src/screens/information/DesktopInformationScreenState.h"
#include "portal/src/screens/notifications/HomeScreenNotifications.h"
#include "portal/src/services/DesktopSystemTray.h"
#include "portal/src/services/DesktopWindowManager.h"
#include "portal/src/services/KioskPlatformService.h"
#include "portal/src/services/LocalNotificationsService.h"
#include "portal/src/services/PackageInfoService.h"
#include "portal/src/screens/reboot/DesktopLockedDeviceModalState.h"
#include "portal/src/screens/reboot/DesktopRebootModalState.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include <type_traits>
#include <utility>

PortalScreens::PortalScreens(ServerApi& api, KioskAppState& kiosk, std::function<QQuickWindow*()> window, QObject* parent)
    : QObject(parent), m_api(api), m_kiosk(kiosk), m_window(std::move(window))
{
    connect(&m_api, &ServerApi::updated, this, &PortalScreens::connectionChanged);
    // Remembered before the watchers are connected, so the first update is compared with the real
    // starting values and not the member defaults.
    m_actionsAvailable = actionsAvailable();
    m_accountMayAct = accountMayAct();
    m_socketConnected = m_api.socketConnected();
    connect(&m_api, &ServerApi::updated, this, &PortalScreens::watchLink);
    connect(&m_api, &ServerApi::accountMayActChanged, this, &PortalScreens::watchLink);
}

void PortalScreens::watchLink()
{
    // Told on a change only: the client's updates come in bursts.
    if (m_socketConnected != m_api.socketConnected()) {
        // Stored before the signal, so a slot that leads back here finds no difference and does
        // not emit again.
        m_socketConnected = m_api.socketConnected();
        Q_EMIT daemonLinkChanged();
    }
    // The account is compared on its own because both properties share this signal: with the
    // socket closed, actionsAvailable stays false while accountMayAct can still go from true to
    // false.
    if (m_actionsAvailable != actionsAvailable() || m_accountMayAct != accountMayAct()) {
        m_actionsAvailable = actionsAvailable();
        m_accountMayAct = accountMayAct();
        Q_EMIT actionsAvailableChanged();
    }
}

namespace {

// Detects at compile time whether a state type has dispose(). The specialisation below applies
// only if that call compiles, so handOver also accepts states without the method.
template <typename State, typename = void>
struct Disposable : std::false_type {};
template <typename State>
struct Disposable<State, std::void_t<decltype(std::declval<State&>().dispose())>> : std::true_type {};

} // namespace

// Gives a state its lifetime: a child of this object that is deleted after its QML owner. With a
// null owner nothing is connected, and the state stays until this object is destroyed.
template <typename State>
State* PortalScreens::handOver(State* state, QObject* owner)
{
    // The QML engine can take ownership of a parentless object returned from an invokable and
    // collect it; this rules that out explicitly.
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    state->setParent(this);
    if (!owner)
        return state;
    QPointer<State> held(state);
    // Later than the item's own destruction and every binding that still reads the state.
    connect(owner, &QObject::destroyed, this, [held] {
        // The state may already have been deleted by another route, in which case the QPointer is
        // null.
        if (!held)
            return;
        if constexpr (Disposable<State>::value)
            held->dispose();
        held->deleteLater();
    });
    return state;
}

// Looked up on first use, so a service set beforehand wins over the container. If the service is
// destroyed the QPointer turns null and the next call looks it up again. applications() works the
// same way.
InstallLockService* PortalScreens::installLock()
{
    if (!m_installLock)
        m_installLock = DependencyContainer::instance().get<InstallLockService>();
    return m_installLock;
}

RunningApplicationsService* PortalScreens::applications()
{
    if (!m_applications)
        m_applications = DependencyContainer::instance().get<RunningApplicationsService>();
    return m_applications;
}

QObject* PortalScreens::filesetActions(FilesetView* fileset, bool withIcon, bool withMoreOptions, QObject* owner)
{
    // Without a view there is nothing to keep the state with, so it follows owner; for a real
    // fileset owner is not used.
    if (!fileset)
        return handOver(new FilesetActionsState(fileset, m_api, m_kiosk, withIcon, withMoreOptions), owner);
    // Each fileset keeps its action area's state for as long as its view lives (the catalogue
    // keeps one view per fileset across refreshes): an entry drawn again is a redraw.
    const auto kept = fileset->findChildren<FilesetActionsState*>(QString(), Qt::FindDirectChildrenOnly);
    for (FilesetActionsState* state : kept) {
        // States are told apart by the two flags: a fileset drawn once with the icon and once
        // without has two states, and a repeat call with the same flags returns the earlier one.
        if (state->drawnWith(withIcon, withMoreOptions)) {
            state->redraw();
            return state;
        }
    }
    // The fileset is the parent, so the state is deleted with the view and not with the drawn
    // item.
    auto* state = new FilesetActionsState(fileset, m_api, m_kiosk, withIcon, withMoreOptions, fileset);
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    return state;
}

QObject* PortalScreens::detailsScreen(qint64 revisionId, QObject* owner)
{
    auto* state = handOver(new DesktopFilesetDetailsScreenState(revisionId, m_api, m_kiosk.translate()), owner);
    state->initState();
    return state;
}

QObject* PortalScreens::informationScreen(QObject* owner)
{
    // The package-information service, read at every refresh as the screen asks.
    auto source = [](std::function<void(QString, QString)> done) {
        // done is called before this returns on both paths; without the service the version comes
        // from the application and the build revision is empty.
        if (auto* package = DependencyContainer::instance().get<PackageInfoService>()) {
            const VersionInfo info = package->getVersionInfo();
            done(info.version, info.buildRevision);
        } else {
            done(QCoreApplication::applicationVersion(), QString());
        }
    };
    auto* state = handOver(new DesktopInformationScreenState(m_api, m_kiosk.translate(), source), owner);
    state->start();
    return state;
}

QObject* PortalScreens::verifyButton(QObject* owner)
{
    return handOver(new VerifyButtonState(m_api, m_kiosk.translate()), owner);
}

// Sets the window, tray and settings hooks first, adds notification handling if both of its
// services exist, and starts the state last. Notification hooks that need the screen hold it
// through a QPointer and have an answer for when it is gone.
QObject* PortalScreens::homeScreen(QObject* owner)
{
    auto windowOf = m_window;
    auto showWindow = [windowOf] {
        if (QQuickWindow* w = windowOf ? windowOf() : nullptr) {
            w->show();
            w->raise();
            w->requestActivate();
        }
    };
    DesktopHomeScreenState::Hooks hooks;
    hooks.windowVisible = [windowOf] {
        QQuickWindow* w = windowOf ? windowOf() : nullptr;
        return w && w->isVisible();
    };
    // The desktop portal stands for the macOS one.
    hooks.invitationsSupported = [] { return true; };
    hooks.showAndFocusWindow = showWindow;
    hooks.setTrayVisible = [](bool visible) {
        if (auto* tray = DependencyContainer::instance().get<DesktopSystemTray>())
            tray->setVisible(visible);
    };
    hooks.findWindowManager = [] { return DependencyContainer::instance().get<DesktopWindowManager>(); };
    // The window's title follows the app root's application name.
    hooks.applyUiSettings = [this](const UiSettingsModel& settings) {
        m_kiosk.setUiSettings(settings);
        if (auto* tray = DependencyContainer::instance().get<DesktopSystemTray>())
            tray->setUiSettings(settings);
    };
    auto* state = handOver(new DesktopHomeScreenState(m_api, m_kiosk.translate(), m_vppInvites, hooks), owner);

    auto* platform = DependencyContainer::instance().get<KioskPlatformService>();
    auto* service = DependencyContainer::instance().get<LocalNotificationsService>();
    if (platform && service) {
        QPointer<DesktopHomeScreenState> screen(state);
        HomeScreenNotifications::Hooks notificationHooks;
        notificationHooks.showDialog = [screen](qint64, const NotificationModel& model, bool transparent,
                                                std::function<void()> closed) {
            if (!screen) {
                // With the screen gone no dialog can report its closing, so closed is called at
                // once and a caller waiting for it can go on.
                if (closed)
                    closed();
                return;
            }
            screen->requestNotificationDialog(notificationDialogMessage(model), transparent, std::move(closed));
        };
        notificationHooks.showAndFocusWindow = showWindow;
        notificationHooks.closeWindow = [windowOf] {
            if (QQuickWindow* w = windowOf ? windowOf() : nullptr)
                w->hide();
        };
        // The screen's state opens and closes the reboot dialog itself.
        notificationHooks.catalogueEmpty = [screen] { return !screen || screen->filesets().isEmpty(); };
        notificationHooks.homeScreenOpen = [screen] { return bool(screen); };
        // A child of the state, so the handler goes with the screen and the hooks below can hold
        // it by plain pointer.
        auto* notifications =
            new HomeScreenNotifications(m_api, *platform, *service, m_kiosk.translate(), notificationHooks, state);
        state->setRebootStatusHook([notifications](const RebootStatus& applied, const RebootStatus& next) {
            notifications->updateRestartNotification(applied, next);
        });
        state->setStartHooks([this, state, notifications] {
            notifications->initLocalNotifications();
            // state is the context object, so this connection ends with the screen while m_api
            // lives on.
            connect(&m_api, &ServerApi::updated, state, [notifications](ServerUpdate update) {
                if (update == ServerUpdate::userNotifications)
                    notifications->startUpdateUserNotifications();
            });
            // The first pass is made directly, without waiting for an update of that kind.
            notifications->startUpdateUserNotifications();
        });
    }
    // Last, so the reboot and start hooks are in place before the state runs.
    state->start();
    return state;
}

// Returns null when the install lock or the applications service is missing, so the caller must be
// ready to get no state.
QObject* PortalScreens::rebootModal(QObject* owner)
{
    InstallLockService* lock = installLock();
    RunningApplicationsService* running = applications();
    if (!lock || !running)
        return nullptr;
    auto windowOf = m_window;
    // Two window actions: the first shows and focuses in every case, the second only brings back a
    // minimized or hidden window and leaves an open one alone.
    DesktopRebootModalState::Window window{
        [windowOf] {
            if (QQuickWindow* w = windowOf ? windowOf() : nullptr) {
                w->show();
                w->raise();
                w->requestActivate();
            }
        },
        [windowOf] {
            QQuickWindow* w = windowOf ? windowOf() : nullptr;
            if (!w)
                return;
            // Minimized is tested first because such a window can still count as visible. Only
            // that flag is cleared: Maximized plus Minimized comes back as Maximized.
            if (w->windowStates() & Qt::WindowMinimized) {
                w->setWindowStates(w->windowStates() & ~Qt::WindowMinimized);
                w->requestActivate();
            } else if (!w->isVisible()) {
                w->show();
                w->requestActivate();
            }
        }};
    auto* state = handOver(new DesktopRebootModalState(m_api, *lock, *running, m_kiosk.translate(), window), owner);
    state->open();
    return state;
}

QObject* PortalScreens::lockedDeviceModal(bool missing, QObject* owner)
{
    auto* state = handOver(new DesktopLockedDeviceModalState(missing, m_api, m_kiosk.translate()), owner);
    state->open();
    return state;
}

QObject* PortalScreens::runningApplicationsList(QObject* owner)
{
    RunningApplicationsService* running = applications();
    return running ? handOver(new RunningApplicationsListState(*running, m_kiosk.translate()), owner) : nullptr;
}

// Flattens a report into a map for QML. Plain outcomes return from inside the switch with kind,
// text and retry; the two dialog kinds break out of it and collect the dialog's entries as well.
QVariantMap PortalScreens::reportFilesetStatus(FilesetView* fileset)
{
    if (!fileset)
        return {{QStringLiteral("kind"), QStringLiteral("nothing")}};
    // The leading :: picks the free function; the bare name would find this method.
    const FilesetStatusReport report = ::reportFilesetStatus(fileset->model(), m_kiosk.translate());
    QVariantMap map{{QStringLiteral("text"), report.text}, {QStringLiteral("retry"), report.retry}};
    switch (report.kind) {
    case FilesetStatusReport::Kind::nothing:
        map.insert(QStringLiteral("kind"), QStringLiteral("nothing"));
        return map;
    case FilesetStatusReport::Kind::success:
        map.insert(QStringLiteral("kind"), QStringLiteral("success"));
        return map;
    case FilesetStatusReport::Kind::error:
        map.insert(QStringLiteral("kind"), QStringLiteral("error"));
        return map;
    case FilesetStatusReport::Kind::refused:
        map.insert(QStringLiteral("kind"), QStringLiteral("refused"));
        return map;
    case FilesetStatusReport::Kind::installationFailedModal:
        map.insert(QStringLiteral("kind"), QStringLiteral("installationFailed"));
        break;
    case FilesetStatusReport::Kind::vppLicenseNeededModal:
        map.insert(QStringLiteral("kind"), QStringLiteral("vppLicenseNeeded"));
        break;
    }
    const QVariantMap message = getErrorMessage(fileset->model(), m_kiosk.translate());
    // insert replaces, so a message entry with the same key as one set above takes its place.
    for (auto it = message.cbegin(); it != message.cend(); ++it)
        map.insert(it.key(), it.value());
    map.insert(QStringLiteral("showsErrorLabel"), fileset->model().status() != FilesetStatus::installationError);
    map.insert(QStringLiteral("retryOffered"), isRetryStatus(fileset->model()));
    return map;
}

void PortalScreens::retryInstall(FilesetView* fileset)
{
    if (fileset)
        m_api.installFileset(fileset->revisionId());
}

void PortalScreens::statusDialogOpened()
{
    ++m_openStatusDialogs;
    Q_EMIT openStatusDialogCountChanged();
}

// The count stops at zero, so a close without a matching open cannot make it negative; the signal
// is sent even then.
void PortalScreens::statusDialogClosed()
{
    if (m_openStatusDialogs > 0)
        --m_openStatusDialogs;
    Q_EMIT openStatusDialogCountChanged();
}

QString PortalScreens::accountNotice() const
{
    return m_kiosk.translate().choose(
        QStringLiteral("This account is not signed in on this computer, so nothing can be installed or changed from "
                       "here. Sign in to use the portal."),
        QStringLiteral("Dieses Konto ist an diesem Computer nicht angemeldet, daher kann von hier nichts installiert "
                       "oder geändert werden. Melden Sie sich an, um das Portal zu nutzen."),
        QStringLiteral("Ce compte n'est pas connecté sur cet ordinateur : rien ne peut être installé ou modifié "
                       "d'ici. Connectez-vous pour utiliser le portail."));
}

QString PortalScreens::text(const QString& english, const QString& french, const QString& german) const
{
    // choose takes German before French while this method receives French before German, so the
    // two are swapped here.
    return m_kiosk.translate().choose(english, german, french);
}
