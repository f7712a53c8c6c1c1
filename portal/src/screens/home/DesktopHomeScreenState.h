#pragma once
// The home screen's state (the HomeScreenUtils operations and the screen's coordination): the
// sorted catalogue with its category tree, the fetch after every appList event, the locked- and
// missing-device dialogs, the reboot dialog that follows the reboot status and its deadlines,
// the tray icon's visibility and the periodic check for App Store invitations. What the window
// owns is reached through Hooks; dialogs are opened by the view on the signals.

#include "portal/src/api/ServerApi.h"
#include "portal/src/models/FilesetCategories.h"
#include "portal/src/screens/fileset/FilesetView.h"
#include "portal/src/screens/home/VppInvites.h"
#include "portal/src/services/DesktopWindowManager.h"
#include "portal/src/themes/UiSettingsModel.h"
#include "portal/src/utils/Debounce.h"
#include "portal/src/utils/PrefixLogger.h"
#include "portal/src/utils/RepeatedFailureLog.h"
#include "portal/src/utils/SearchAndFilter.h"

#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

class DesktopHomeScreenState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    // The entries after search and filters, as FilesetView objects.
    Q_PROPERTY(QList<QObject*> entries READ entries NOTIFY entriesChanged)
    // "-" while loading, else the number of entries shown.
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    // The sidebar's rows: {id, name, iconData, depth, hasChildren, expanded, selected}; children
    // follow their expanded parent. "All Categories" first.
    Q_PROPERTY(QVariantList categoryRows READ categoryRows NOTIFY changed)
    Q_PROPERTY(bool rebootWanted READ rebootWanted NOTIFY changed)
    Q_PROPERTY(bool noConnectionShown READ noConnectionShown NOTIFY changed)
    Q_PROPERTY(QString noConnectionText READ noConnectionText NOTIFY changed)
    // The type drop-down: [{value, label, icon}], "All Types" (value -1) first; the index shown.
    Q_PROPERTY(QVariantList typeOptions READ typeOptions NOTIFY changed)
    Q_PROPERTY(int typeIndex READ typeIndex NOTIFY changed)
    // The status drop-down's three entries (value -1, installed, notInstalled).
    Q_PROPERTY(QVariantList statusOptions READ statusOptions CONSTANT)
    // The search criterion (the field starts with it) and whether it holds a text (clear icon).
    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)
    Q_PROPERTY(bool searchNotEmpty READ searchNotEmpty NOTIFY changed)

public:
    struct Hooks {
        std::function<void(bool)> setTrayVisible;
        std::function<bool()> windowVisible;
        // Invitations are a macOS feature of the portal.
        std::function<bool()> invitationsSupported;
        // Restart notification for a change of the reboot status (applied, new).
        std::function<void(const RebootStatus&, const RebootStatus&)> rebootStatusChanged;
        std::function<void()> showAndFocusWindow;
        // The route on top of the window's navigator.
        std::function<QString()> currentRoute;
        // getUiSettings hands the branding to the app root, the tray and the window title.
        std::function<void(const UiSettingsModel&)> applyUiSettings;
        // The window service: closing is prevented and reported here instead. Looked up after
        // the first frame when not given.
        QPointer<DesktopWindowManager> windowManager;
        std::function<DesktopWindowManager*()> findWindowManager;
    };

    static constexpr int kDeadlineTickMs = 1000;
    static constexpr int kVppTickMs = 30000;
    static constexpr int kSearchPauseMs = 300;

    DesktopHomeScreenState(ServerApi& api, const Translate& translate, VppInvites& invites, Hooks hooks,
                           QObject* parent = nullptr);
    ~DesktopHomeScreenState() override;

    // Also while the daemon has not told its offer yet: an empty catalogue is then no news.
    bool loading() const { return m_loading || m_awaitingOffer; }
    bool hasError() const { return m_error.has_value(); }
    QList<QObject*> entries() const;
    QString countText() const;
    QVariantList categoryRows() const;
    bool rebootWanted() const { return m_rebootStatus.shouldReboot == true; }
    bool noConnectionShown() const;
    QString noConnectionText() const;

    const QList<FilesetModel>& filesets() const { return m_filesets; }
    const std::optional<FilesetCategories>& categories() const { return m_categories; }
    SearchAndFilter& searchAndFilter() { return m_searchAndFilter; }
    const RebootStatus& rebootStatus() const { return m_rebootStatus; }
    bool rebootModalShown() const { return m_rebootModalShown; }

    // Subscriptions and timers; the first fetch and invitation check after the current frame.
    Q_INVOKABLE void start();
    Q_INVOKABLE void dispose();
    // = _fetchData: the fetch, then the tray icon's visibility.
    Q_INVOKABLE void getFilesets();
    // A screen pushed over the home screen was closed.
    Q_INVOKABLE void didPopNext() { getFilesets(); }
    Q_INVOKABLE void selectCategory(qint64 id);
    Q_INVOKABLE void toggleCategory(qint64 id);
    // Sets the search criterion at once.
    Q_INVOKABLE void setSearchText(const QString& text);
    // The field's text changed: the criterion follows after kSearchPauseMs without a change.
    Q_INVOKABLE void searchTextEdited(const QString& text);
    // The clear icon: a pending change is dropped and the criterion emptied at once.
    Q_INVOKABLE void clearSearch();
    QString searchText() const { return m_searchAndFilter.search.value().value_or(QString()); }
    bool searchNotEmpty() const { return m_searchAndFilter.search.isNotEmpty(); }
    // -1: no value.
    Q_INVOKABLE void setTypeFilter(int value);
    Q_INVOKABLE void setStatusFilter(int value);
    QVariantList typeOptions() const;
    int typeIndex() const;
    QVariantList statusOptions() const;
    Q_INVOKABLE void showRebootModal();
    // The reboot dialog asked to be closed.
    Q_INVOKABLE void closeRebootModal();

    // A user notification's dialog: the view opens it and reports its end with the ticket.
    void requestNotificationDialog(const QVariantMap& message, bool transparentBarrier, std::function<void()> closed);
    Q_INVOKABLE void notificationDialogClosed(int ticket);
    // Run at start and after the start's subscriptions (the user-notification update).
    void setStartHooks(std::function<void()> onStart) { m_onStart = std::move(onStart); }
    void setRebootStatusHook(std::function<void(const RebootStatus&, const RebootStatus&)> hook)
    {
        m_hooks.rebootStatusChanged = std::move(hook);
    }

    void getUiSettings();
    // The window service reported a close request: show, then hide the window.
    void onWindowClose();
    void _updateRebootStatus(const RebootStatus& newStatus);
    void _checkForVppInvitations(bool forceIfHidden = false);

Q_SIGNALS:
    void changed();
    // The entries shown are others (not only drawn again).
    void entriesChanged();
    // Open the locked-device dialog (missing: the missing-device form) unless open already.
    void showLockedModal(bool missing);
    void hideLockedModal();
    void openRebootModal();
    void popRebootModal();
    // Tell the outcome of a finished operation (reportFilesetStatus).
    void reportStatus(FilesetView* fileset);
    void notificationDialogRequested(const QVariantMap& message, bool transparentBarrier, int ticket);

private:
    void listenToWindow();
    void fetchFilesets(std::function<void()> onSuccess, std::function<void()> onLocked, std::function<void()> onFinished);
    void rebuildEntries();
    void updateTray();
    ConnectionStatus computedStatus() const;

    ServerApi& m_api;
    const Translate& m_translate;
    VppInvites& m_invites;
    Hooks m_hooks;
    std::shared_ptr<PrefixLogger> m_logger;
    RepeatedFailureLog m_invitationsLog;

    SearchAndFilter m_searchAndFilter;
    int m_rerenderer = 0;
    bool m_loading = false;
    bool m_awaitingOffer = false;
    bool m_fetched = false;   // a fetch succeeded: later ones refresh in place
    bool m_updateQueued = false;
    bool m_fetchQueued = false;
    QList<QObject*> m_drawnEntries;
    std::optional<ApiErrorMessage> m_error;
    QList<FilesetModel> m_filesets;
    std::optional<FilesetCategories> m_categories;
    // One per fileset, in catalogue order. A fileset keeps its view (and so its action area's
    // state) across refreshes for as long as the catalogue holds it.
    QList<QPointer<FilesetView>> m_views;
    Debounce m_searchDebounce{kSearchPauseMs};
    QList<qint64> m_expanded;
    std::shared_ptr<CancelToken> m_cancelToken;
    std::shared_ptr<CancelToken> m_vppCancelToken;
    QMetaObject::Connection m_updateSubscription;
    QMetaObject::Connection m_rebootSubscription;
    RebootStatus m_rebootStatus;
    bool m_rebootModalShown = false;
    QTimer m_deadlineTimer;
    QTimer m_vppTimer;
    bool m_shown = false;
    bool m_disposed = false;
    int m_windowListener = 0;
    std::function<void()> m_onStart;
    QMap<int, std::function<void()>> m_dialogClosed;
    int m_nextTicket = 1;
};
