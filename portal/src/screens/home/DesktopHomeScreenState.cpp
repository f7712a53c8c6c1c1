/*
 * Keeps the home screen's catalogue in step with the daemon and turns it into the rows, options
 * and texts the view reads. start() subscribes to API updates and the reboot status; an appList
 * update leads to getFilesets(), whose answer is sorted, stored with its category tree and matched
 * to FilesetView objects. Filters act at reading time: entries() applies m_searchAndFilter to the
 * stored list, so a changed filter needs no fetch. Answers may arrive after the screen has gone,
 * hence the QPointer copies and the m_shown tests in the callbacks. start() must come before
 * getFilesets(), and dispose() is final: a later start() returns at once.
 */
#include "portal/src/screens/home/DesktopHomeScreenState.h"

#include "portal/src/api/ServerApiException.h"
#include "portal/src/screens/ConnectionCheck.h"
#include "portal/src/screens/home/CatalogueRules.h"
#include "portal/src/utils/ScreenText.h"
#include "portal/src/utils/UnexpectedFailure.h"

#include <memory>
#include <utility>

namespace {

const ScreenText kAllCategories{"All Categories", "Toutes les catégories", "Alle Kategorien"};
const QString kPrefix = QStringLiteral("[Desktop Home Screen] ");

// One choice of the type drop-down, found by its type. The table's order has no effect on the
// list, which follows sortTypes().
struct TypeEntry {
    FilesetType type;
    ScreenText label;
    const char* icon;
};
const TypeEntry kTypes[] = {
    {FilesetType::all, {"All Types", "Tous les types", "Alle Typen"}, "assets/icons/list--boxes.svg"},
    {FilesetType::update, {"Updates", "Mises à jour", "Updates"}, "assets/icons/update-now.svg"},
    {FilesetType::app, {"Apps", "Applications", "Apps"}, "assets/icons/application.svg"},
    {FilesetType::book, {"Books", "Livres", "Bücher"}, "assets/icons/notebook.svg"},
    {FilesetType::profile, {"Profiles", "Profils", "Profile"}, "assets/icons/user--settings.svg"},
};
const ScreenText kAllStatuses{"All Statuses", "Tous les statuts", "Alle Status"};
const ScreenText kInstalled{"Installed", "Installé", "Installiert"};
const ScreenText kNotInstalled{"Not Installed", "Non installé", "Nicht installiert"};

} // namespace

// Prepares the timers without starting them; start() does that, and no request is made before it.
DesktopHomeScreenState::DesktopHomeScreenState(ServerApi& api, const Translate& translate, VppInvites& invites,
                                               Hooks hooks, QObject* parent)
    : QObject(parent), m_api(api), m_translate(translate), m_invites(invites), m_hooks(std::move(hooks)),
      m_logger(getPrefixLogger(kPrefix)),
      m_invitationsLog(m_logger, QStringLiteral("Fetching App Store invitations"))
{
    m_deadlineTimer.setInterval(kDeadlineTickMs);
    m_vppTimer.setInterval(kVppTickMs);
    // Asked once a second. A reboot dialog closed after the deadline has passed is therefore
    // opened again within about a second, for as long as the reboot status stays past its
    // deadline.
    connect(&m_deadlineTimer, &QTimer::timeout, this, [this] {
        if (m_rebootStatus.pastDeadline() && !m_rebootModalShown)
            showRebootModal();
    });
    // Cancels the previous check before the next, so a slow answer cannot arrive late and replace
    // a newer one. The cancelled token is spent, so each tick brings a fresh one.
    connect(&m_vppTimer, &QTimer::timeout, this, [this] {
        if (m_vppCancelToken)
            m_vppCancelToken->cancel();
        m_vppCancelToken = m_api.newCancelToken();
        _checkForVppInvitations();
    });
}

// Covers an owner that never called dispose(); after an explicit call this does nothing.
DesktopHomeScreenState::~DesktopHomeScreenState()
{
    dispose();
}

void DesktopHomeScreenState::start()
{
    if (m_shown || m_disposed)
        return;
    // Set before m_onStart runs: requestNotificationDialog() answers a request as closed at once
    // while this is false.
    m_shown = true;
    m_cancelToken = m_api.newCancelToken();
    QPointer<DesktopHomeScreenState> self(this);
    // A changed search or filter criterion is passed on as changed(), which also makes the handler
    // below compare the entries again.
    m_rerenderer = m_searchAndFilter.addSubscriber([self] {
        if (self)
            Q_EMIT self->changed();
    });

    getUiSettings();

    // The client's updates come in bursts (each connect, state and close) and a fetch may
    // complete inside the update that asked for it: a burst is answered once, from the event
    // loop, so the catalogue is never redrawn inside a signal one of its entries handles.
    m_updateSubscription = connect(&m_api, &ServerApi::updated, this, [this](ServerUpdate update) {
        // Remembers an appList update anywhere in the burst. Three updates with one appList among
        // them end in a single getFilesets().
        m_fetchQueued = m_fetchQueued || update == ServerUpdate::appList;
        if (m_updateQueued)
            return;
        m_updateQueued = true;
        QTimer::singleShot(0, this, [this] {
            // Cleared before the work below, so an update raised while it runs queues another
            // round instead of being swallowed.
            m_updateQueued = false;
            if (std::exchange(m_fetchQueued, false))
                getFilesets();
            else if (m_shown)
                Q_EMIT changed();   // the connection notice follows every update
        });
    });
    // The entries are drawn again only when they are other entries.
    connect(this, &DesktopHomeScreenState::changed, this, [this] {
        // Compares which views are shown and in what order, not their content: [A, B] with a new
        // state in B sends nothing, [B, A] or [A] does. The remembered pointers are compared, not
        // followed.
        const QList<QObject*> now = entries();
        if (now != m_drawnEntries) {
            m_drawnEntries = now;
            Q_EMIT entriesChanged();
        }
    });
    // Applies the status as it stands now, because the connection below hears only what is sent
    // after it.
    _updateRebootStatus(m_api.getRebootStatus());
    m_rebootSubscription = connect(&m_api, &ServerApi::rebootStatusChanged, this,
                                   [this](const RebootStatus& status) { _updateRebootStatus(status); });
    m_deadlineTimer.start();
    if (m_onStart)
        m_onStart();

    // Lets the current event finish before the window lookup and the first requests. dispose() may
    // come in between, which the m_shown test catches.
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_shown)
            return;
        self->listenToWindow();
        self->getFilesets();
        // The first check goes out even if the window is not visible yet; the timer's checks are
        // skipped while it is hidden.
        self->_checkForVppInvitations(true);
        self->m_vppTimer.start();
    });
}

// Takes effect once. m_shown falls first, so a dialog callback run at the end that asks for a
// further dialog is answered at once instead of being stored in a map nobody empties.
void DesktopHomeScreenState::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_shown = false;
    if (m_hooks.windowManager && m_windowListener)
        m_hooks.windowManager->removeListener(m_windowListener);
    // Zero stands for "no listener", which is what listenToWindow() tests.
    m_windowListener = 0;
    disconnect(m_updateSubscription);
    m_vppTimer.stop();
    disconnect(m_rebootSubscription);
    m_deadlineTimer.stop();
    // A fetch still under way then ends as cancelled and leaves the dialogs and the tray alone.
    if (m_cancelToken)
        m_cancelToken->cancel();
    if (m_vppCancelToken)
        m_vppCancelToken->cancel();
    m_searchDebounce.dispose();
    if (m_rerenderer)
        m_searchAndFilter.removeSubscriber(m_rerenderer);
    m_rerenderer = 0;
    // Emptied before the callbacks run: one that reports its own ticket again finds nothing, so it
    // is not run twice and the loop's list does not change under it.
    const auto pending = std::exchange(m_dialogClosed, {});
    for (const auto& closed : pending) {
        if (closed)
            closed();
    }
}

// Registers at most one listener. A manager found through the hook is kept in m_hooks, where
// onWindowClose() and dispose() use it.
void DesktopHomeScreenState::listenToWindow()
{
    // The window service comes with the tray, once the window exists; without a tray a close
    // must really close.
    if (!m_hooks.windowManager && m_hooks.findWindowManager)
        m_hooks.windowManager = m_hooks.findWindowManager();
    if (!m_hooks.windowManager || m_windowListener)
        return;
    QPointer<DesktopHomeScreenState> self(this);
    m_windowListener = m_hooks.windowManager->addListener([self](DesktopWindowManager::Event event) {
        if (self && event == DesktopWindowManager::Event::close)
            self->onWindowClose();
    });
    // Follows the registration: closing must not be prevented before somebody listens for the
    // request. With no manager this is not reached and the window closes normally.
    m_hooks.windowManager->setPreventClose();
}

void DesktopHomeScreenState::getUiSettings()
{
    if (m_hooks.applyUiSettings)
        m_hooks.applyUiSettings(m_api.getUiSettings());
}

void DesktopHomeScreenState::onWindowClose()
{
    // The portal keeps running behind its tray icon.
    if (!m_hooks.windowManager)
        return;
    m_hooks.windowManager->show();
    m_hooks.windowManager->hide();
}

// One round of the catalogue: success closes the locked dialog, a locked or missing device opens
// it, and any end other than cancellation updates the tray icon afterwards.
void DesktopHomeScreenState::getFilesets()
{
    if (!m_shown)
        return;
    QPointer<DesktopHomeScreenState> self(this);
    fetchFilesets([self] { if (self) Q_EMIT self->hideLockedModal(); },
                  [self] {
                      if (!self)
                          return;
                      // The form of the dialog follows the controller's tracking state, not which
                      // of the two exceptions came. Without a controller state the plain locked
                      // form is asked for.
                      const auto& state = self->m_api.controllerState();
                      Q_EMIT self->showLockedModal(state && state->trackingState == TrackingState::missing);
                  },
                  [self] {
                      if (self)
                          self->updateTray();
                  });
}

void DesktopHomeScreenState::updateTray()
{
    if (!m_hooks.setTrayVisible)
        return;
    const auto& state = m_api.controllerState();
    // Enrolment reported as false hides the icon whatever the catalogue holds; with no controller
    // state the rule below decides.
    if (state && state->enrolled == false) {
        m_hooks.setTrayVisible(false);
        return;
    }
    // An unknown tracking state counts as a reason to show the icon. With a known state, an
    // unlocked device and no filesets it is hidden; one fileset is enough to bring it back.
    const bool trackingMissing = !state || !state->trackingState.has_value();
    m_hooks.setTrayVisible(!m_filesets.isEmpty() || m_api.deviceLockedState().locked || trackingMissing);
}

// onSuccess runs after the new catalogue is stored, onLocked for a locked or missing device.
// onFinished runs last on every end but cancellation, provided the screen object still exists.
void DesktopHomeScreenState::fetchFilesets(std::function<void()> onSuccess, std::function<void()> onLocked,
                                           std::function<void()> onFinished)
{
    // Only the first fetch shows the spinner: a refresh keeps the catalogue until the new one is in.
    if (!m_fetched) {
        // m_fetched stays false until a fetch succeeds, so a retry after a failed first fetch
        // clears the error and shows the spinner again.
        m_loading = true;
        m_error.reset();
        Q_EMIT changed();
    }
    QPointer<DesktopHomeScreenState> self(this);
    // The category list is read with the fileset list so both come from the same state.
    m_api.getFilesetsList(m_cancelToken, [self, onSuccess, onLocked, onFinished](const Outcome<QList<FilesetModel>>& outcome) {
        if (!self)
            return;
        // Ends the loading state from its destructor, so each return below is covered and the
        // spinner cannot stay on. It runs after onSuccess or onLocked, and tests the pointer again
        // after changed() because a receiver may have deleted the screen.
        struct LoadingEnds {
            QPointer<DesktopHomeScreenState> screen;
            std::function<void()> finished;
            ~LoadingEnds()
            {
                if (screen && screen->m_shown) {
                    screen->m_loading = false;
                    Q_EMIT screen->changed();
                }
                if (screen && finished)
                    finished();
            }
        } loadingEnds{self, onFinished};
        if (!outcome.ok()) {
            // Cancelled: the screen or the client is going away; nothing more is asked of either.
            if (outcome.failedWith<ServerApiCancelledException>()) {
                // Takes away only the tray update; the destructor still ends the loading state if
                // the screen is shown.
                loadingEnds.finished = nullptr;
                return;
            }
            if (outcome.failedWith<ServerApiDeviceLockedException>() || outcome.failedWith<ServerApiDeviceMissingException>()) {
                onLocked();
                return;
            }
            if (outcome.failedWith<ServerApiException>() || outcome.failedWith<ServerApiNotFoundException>()) {
                // The stored catalogue and its views stay as they were; the error remains until a
                // later fetch succeeds.
                if (self->m_shown) {
                    self->m_error = ApiErrorMessage::failedToFetchData;
                    Q_EMIT self->changed();
                }
                return;
            }
            // Logged without setting m_error, so the screen shows no error for it.
            logUnexpectedFailure(kPrefix, QStringLiteral("Failed to fetch filesets"), outcome.error());
            return;
        }
        // A copy, since the outcome is const and sortCatalogue() sorts in place.
        QList<FilesetModel> filesets = outcome.get();
        const QList<FilesetCategoryModel> categoryList = self->m_api.getCategories();
        sortCatalogue(filesets);
        if (!self->m_shown)
            return;
        self->m_error.reset();
        self->m_fetched = true;
        // Decided anew on each success. An empty list with the offer still unknown keeps loading()
        // true and countText() at "-" instead of "0"; once the offer is known, the same list gives
        // "0".
        self->m_awaitingOffer = filesets.isEmpty() && !self->m_api.offerKnown();
        self->m_filesets = filesets;
        self->m_categories = trimCategories(categoryList, filesets);
        // Drops a type or category no fetched fileset has any more; tells the subscribers.
        self->m_searchAndFilter.updateOptions(self->m_filesets, self->m_categories);
        self->rebuildEntries();
        Q_EMIT self->changed();
        // The screen draws every entry again once the catalogue is in: new action areas, too,
        // show an installed fileset with an update as one to install.
        for (const auto& view : std::as_const(self->m_views)) {
            if (view)
                view->refresh();
        }
        for (const auto& view : self->m_views) {
            // A second pass, so every entry is refreshed before the first outcome is told. m_shown
            // is read each time because a receiver may dispose of the screen.
            if (view && self->m_shown)
                Q_EMIT self->reportStatus(view);
        }
        onSuccess();
    });
}

// Matches old views to the new catalogue by revision id. With views 7 and 8 and a new catalogue of
// 8 and 9, view 8 is updated and moves to the front, 9 gets a new view and 7 is deleted.
void DesktopHomeScreenState::rebuildEntries()
{
    QMap<qint64, QPointer<FilesetView>> previous;
    for (const auto& view : std::as_const(m_views)) {
        if (view)
            previous.insert(view->revisionId(), view);
    }
    m_views.clear();
    for (const auto& fileset : std::as_const(m_filesets)) {
        // take() removes the match, so whatever is left in the map afterwards has no fileset any
        // more. An id listed twice gets a second view instead of sharing one.
        if (QPointer<FilesetView> kept = previous.take(fileset.filesetRevisionId)) {
            // A redraw of the entry: its action area takes the new state.
            kept->update(fileset);
            m_views.append(kept);
        } else {
            m_views.append(new FilesetView(fileset, m_translate, this));
        }
    }
    for (const auto& gone : std::as_const(previous)) {
        // Deleted from the event loop, as the view may still be handling a signal or be on display
        // until the entries are read again.
        if (gone)
            gone->deleteLater();
    }
}

// Pairs views and filesets by index, the order rebuildEntries() gives them. The double bound and
// the null test skip a view without a partner or one already deleted.
QList<QObject*> DesktopHomeScreenState::entries() const
{
    QList<QObject*> shown;
    for (int i = 0; i < m_views.size() && i < m_filesets.size(); ++i) {
        if (m_views[i] && filesetShouldBeDisplayed(m_filesets[i], m_searchAndFilter, m_categories))
            shown.append(m_views[i].data());
    }
    return shown;
}

QString DesktopHomeScreenState::countText() const
{
    return loading() ? QStringLiteral("-") : QString::number(entries().size());
}

// Flattens the tree depth first. Root A with child B gives "All Categories" (0), A (0) and, only
// if A is expanded, B (1): the top row is a sibling of the roots, not their parent.
QVariantList DesktopHomeScreenState::categoryRows() const
{
    QVariantList rows;
    const auto selected = m_searchAndFilter.category.value();
    // Returns whether the row is expanded, which tells the caller whether to descend.
    auto row = [&](const FilesetCategoryModel& category, int depth, bool isGlobal) {
        const bool expanded = m_expanded.contains(category.id);
        rows.append(QVariantMap{{"id", category.id},
                                {"name", category.name},
                                {"iconData", category.iconData},
                                {"depth", depth},
                                {"hasChildren", !category.subcategories.isEmpty()},
                                {"expanded", expanded},
                                {"selected", isGlobal ? !selected.has_value() : (selected && *selected == category)}});
        return expanded;
    };
    row(allCategoriesCategory(kAllCategories.in(m_translate)), 0, true);
    // Without a tree, or while an error is shown, the top row stands alone.
    if (!m_categories || m_error)
        return rows;
    // A std::function because the lambda has to call itself by name.
    std::function<void(const QMap<qint64, FilesetCategoryModel>&, int)> level =
        [&](const QMap<qint64, FilesetCategoryModel>& categories, int depth) {
            for (const auto& category : sortCategories(categories)) {
                if (row(category, depth, false))
                    level(category.subcategories, depth + 1);
            }
        };
    level(m_categories->rootCategories, 0);
    return rows;
}

// Id 0 is the "All Categories" row and clears the filter. So does an id the current tree does not
// use, such as one from a row drawn before a refresh.
void DesktopHomeScreenState::selectCategory(qint64 id)
{
    if (id == 0 || !m_categories || !m_categories->usedCategories.contains(id))
        m_searchAndFilter.category.set(std::nullopt);
    else
        m_searchAndFilter.category.set(m_categories->usedCategories.value(id));
}

// The id is not checked against the tree: a category that leaves the catalogue while expanded is
// expanded again when it returns.
void DesktopHomeScreenState::toggleCategory(qint64 id)
{
    if (!m_expanded.removeOne(id))
        m_expanded.append(id);
    Q_EMIT changed();
}

void DesktopHomeScreenState::setSearchText(const QString& text)
{
    m_searchAndFilter.search.set(text);
}

// With the criterion "ab", typing "abc" and going back to "ab" within 300 ms drops the pending
// "abc", so the catalogue is not filtered by a text no longer in the field.
void DesktopHomeScreenState::searchTextEdited(const QString& text)
{
    // Typed back to the criterion: nothing left to change.
    if (m_disposed || text == searchText()) {
        m_searchDebounce.dispose();
        return;
    }
    QPointer<DesktopHomeScreenState> self(this);
    m_searchDebounce.call([self, text] {
        if (self && !self->m_disposed)
            self->setSearchText(text);
    });
}

void DesktopHomeScreenState::clearSearch()
{
    // Dropped first, or a text typed just before would replace the empty criterion when its pause
    // ends.
    m_searchDebounce.dispose();
    setSearchText(QString());
}

// Offers the types the filter currently lists as available, after "All Types". Each value is the
// enum's number, which setTypeFilter() turns back into the type.
QVariantList DesktopHomeScreenState::typeOptions() const
{
    QVariantList options;
    auto entry = [&](FilesetType type, int value) {
        for (const auto& known : kTypes) {
            if (known.type == type)
                options.append(QVariantMap{{"value", value},
                                           {"label", known.label.in(m_translate)},
                                           {"icon", QString::fromLatin1(known.icon)}});
        }
    };
    entry(FilesetType::all, -1);
    for (FilesetType type : sortTypes(m_searchAndFilter.type.availableOptions()))
        entry(type, int(type));
    return options;
}

int DesktopHomeScreenState::typeIndex() const
{
    const auto& chosen = m_searchAndFilter.type.value();
    if (!chosen)
        return 0;
    const auto sorted = sortTypes(m_searchAndFilter.type.availableOptions());
    const int at = int(sorted.indexOf(*chosen));
    // Shifted by one for "All Types" at index 0: with app and book sorted in that order, book is
    // found at 1 and gives 2. A chosen type no longer available falls back to 0.
    return at < 0 ? 0 : at + 1;
}

QVariantList DesktopHomeScreenState::statusOptions() const
{
    return {QVariantMap{{"value", -1}, {"label", kAllStatuses.in(m_translate)}},
            QVariantMap{{"value", int(FilterStatus::installed)}, {"label", kInstalled.in(m_translate)}},
            QVariantMap{{"value", int(FilterStatus::notInstalled)}, {"label", kNotInstalled.in(m_translate)}}};
}

// A negative value clears the filter. Others are cast unchecked, so callers must pass a value
// taken from typeOptions().
void DesktopHomeScreenState::setTypeFilter(int value)
{
    if (value < 0)
        m_searchAndFilter.type.set(std::nullopt);
    else
        m_searchAndFilter.type.set(FilesetType(value));
}

// Takes the values of statusOptions() under the same rule: negative clears, the rest is cast
// unchecked.
void DesktopHomeScreenState::setStatusFilter(int value)
{
    if (value < 0)
        m_searchAndFilter.status.set(std::nullopt);
    else
        m_searchAndFilter.status.set(FilterStatus(value));
}

// The controller's link is tested first, so with both links down the answer is notConnected. A
// missing controller state counts as down.
ConnectionStatus DesktopHomeScreenState::computedStatus() const
{
    const auto& state = m_api.controllerState();
    if (!state || state->connected != true)
        return ConnectionStatus::notConnected;
    return m_api.socketConnected() ? ConnectionStatus::connected : ConnectionStatus::notConnectedToHXCLD;
}

bool DesktopHomeScreenState::noConnectionShown() const
{
    const auto& state = m_api.controllerState();
    // Either link down (the daemon's to the server, or ours to the daemon), or not enrolled.
    return computedStatus() != ConnectionStatus::connected || (state && state->enrolled != true);
}

QString DesktopHomeScreenState::noConnectionText() const
{
    const auto& state = m_api.controllerState();
    // Missing enrolment wins over the links: even with both up, the banner carries the
    // notConnected text.
    const ConnectionStatus shown = state && state->enrolled != true ? ConnectionStatus::notConnected : computedStatus();
    return ConnectionCheck::bannerMessage(shown, m_translate);
}

void DesktopHomeScreenState::showRebootModal()
{
    if (m_rebootModalShown)
        return;
    // Set before the signal, so a call made while the dialog opens does not open a second one.
    m_rebootModalShown = true;
    Q_EMIT openRebootModal();
    if (m_hooks.showAndFocusWindow)
        m_hooks.showAndFocusWindow();
}

// Sends popRebootModal() only for a dialog that showRebootModal() opened and that is still marked
// as shown.
void DesktopHomeScreenState::closeRebootModal()
{
    if (!m_rebootModalShown)
        return;
    m_rebootModalShown = false;
    Q_EMIT popRebootModal();
}

// The caller's closed callback is run when the view returns the ticket, or by dispose() if it
// never does. Without a shown screen it runs at once, so the caller is not left waiting.
void DesktopHomeScreenState::requestNotificationDialog(const QVariantMap& message, bool transparentBarrier,
                                                       std::function<void()> closed)
{
    if (!m_shown) {
        if (closed)
            closed();
        return;
    }
    const int ticket = m_nextTicket++;
    // Stored before the signal, so a view that ends the dialog inside its handler already finds
    // the callback.
    m_dialogClosed.insert(ticket, std::move(closed));
    Q_EMIT notificationDialogRequested(message, transparentBarrier, ticket);
}

void DesktopHomeScreenState::notificationDialogClosed(int ticket)
{
    // An unknown ticket, or one reported twice, yields an empty function and nothing happens.
    const auto closed = m_dialogClosed.take(ticket);
    if (closed)
        closed();
}

// Opens or closes the dialog on a change of shouldReboot. A new status that still wants the reboot
// leaves the dialog as it is; the deadline timer deals with one that was closed.
void DesktopHomeScreenState::_updateRebootStatus(const RebootStatus& newStatus)
{
    const bool wanted = m_rebootStatus.shouldReboot == true;
    const bool wants = newStatus.shouldReboot == true;
    if (m_hooks.rebootStatusChanged)
        m_hooks.rebootStatusChanged(m_rebootStatus, newStatus);
    if (wanted && !wants)
        closeRebootModal();
    else if (!wanted && wants)
        showRebootModal();
    // Stored last, because the hook and the comparison need the status applied before.
    m_rebootStatus = newStatus;
    Q_EMIT changed();
}

namespace {

// Prefers the API exception's own message, then its toString(); other standard exceptions give
// what(), and anything else an empty text. The pointer must hold an exception, as rethrowing a
// null one is undefined.
QString failureText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ServerApiException& e) {
        return e.message().value_or(e.toString());
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QString();
}

} // namespace

// Asks for invitations when each condition holds. A hook that is not set counts as a no: without
// windowVisible only the forced check passes, without invitationsSupported none does.
void DesktopHomeScreenState::_checkForVppInvitations(bool forceIfHidden)
{
    if (!m_shown)
        return;
    if (!forceIfHidden && !(m_hooks.windowVisible && m_hooks.windowVisible()))
        return;
    if (!m_hooks.invitationsSupported || !m_hooks.invitationsSupported())
        return;
    const auto& state = m_api.controllerState();
    if (!state || state->connected != true || !m_api.socketConnected() || state->enrolled != true)
        return;
    // Timer ticks bring their own token; the first check from start() finds none and makes it
    // here.
    if (!m_vppCancelToken)
        m_vppCancelToken = m_api.newCancelToken();
    QPointer<DesktopHomeScreenState> self(this);
    m_api.getVppInvites(m_vppCancelToken, [self](const Outcome<VppInvitesModel>& outcome) {
        if (!self)
            return;
        if (outcome.ok()) {
            self->m_invitationsLog.succeeded();
            // Equal answers are not passed on, so polling every 30 s leaves the invitations
            // untouched until something differs.
            if (!(outcome.get() == self->m_invites.model()))
                self->m_invites.update(outcome.get());
            return;
        }
        // Expected ends, recorded neither as success nor as failure. A locked or missing device is
        // reported by the fileset fetch.
        if (outcome.failedWith<ServerApiCancelledException>() || outcome.failedWith<ServerApiDeviceLockedException>()
            || outcome.failedWith<ServerApiDeviceMissingException>())
            return;
        if (outcome.failedWith<ServerApiException>() || outcome.failedWith<ServerApiNotFoundException>()) {
            // Asked every 30 s: a server without the portal's web service refuses every time.
            self->m_invitationsLog.failed(failureText(outcome.error()));
            // Filesets already on screen are not covered by an error over invitations; it is shown
            // only when the catalogue is empty.
            if (self->m_shown && self->m_filesets.isEmpty()) {
                self->m_error = ApiErrorMessage::failedToFetchData;
                Q_EMIT self->changed();
            }
            return;
        }
        logUnexpectedFailure(kPrefix, QStringLiteral("Failed to fetch App Store invitations"), outcome.error());
    });
}
