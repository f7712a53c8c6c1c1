/*
 * Drives the details screen through one loop: initState() subscribes and defers the first fetch,
 * queueUpdate() gathers server updates into a single run, and fetchFilesetDetails() stores the
 * outcome and leaves through fetchEnded(), which redraws and starts a follow-up fetch if one was
 * asked for. The flag m_shown gates each of these steps after dispose(), so a late timer or
 * completion changes nothing the view can see. The banner methods are computed from the API's
 * current state on every read and keep nothing here.
 */
#include "portal/src/screens/fileset/DesktopFilesetDetailsScreenState.h"

#include "portal/src/api/ServerApiException.h"
#include "portal/src/screens/ConnectionCheck.h"
#include "portal/src/utils/UnexpectedFailure.h"

#include <QTimer>

DesktopFilesetDetailsScreenState::DesktopFilesetDetailsScreenState(qint64 revisionId, ServerApi& api,
                                                                   const Translate& translate, QObject* parent)
    : QObject(parent), m_revisionId(revisionId), _serverApi(api), m_translate(translate), _cancelToken(api.newCancelToken())
{
}

DesktopFilesetDetailsScreenState::~DesktopFilesetDetailsScreenState()
{
    // Does nothing when the view has already called dispose(), because m_shown is false by then.
    dispose();
}

void DesktopFilesetDetailsScreenState::initState()
{
    // The zero timer fires from the event loop, so dispose() may have run in between; m_shown is
    // therefore tested when it fires, not here.
    QPointer<DesktopFilesetDetailsScreenState> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_shown)
            self->fetchFilesetDetails();
    });
    _refreshSubscription = connect(&_serverApi, &ServerApi::updated, this, [this](ServerUpdate update) {
        if (update == ServerUpdate::appList)
            queueUpdate(true);
    });
    // Every update may change what the title bar's message says.
    m_connectionWatch = connect(&_serverApi, &ServerApi::updated, this, [this] { queueUpdate(false); });
}

void DesktopFilesetDetailsScreenState::queueUpdate(bool fetch)
{
    // The wish to fetch is sticky until the run. An appList event reaches both subscriptions,
    // giving queueUpdate(true) and queueUpdate(false), and still ends in one fetch without a
    // separate redraw.
    m_fetchQueued = m_fetchQueued || fetch;
    if (m_updateQueued)
        return;
    m_updateQueued = true;
    QTimer::singleShot(0, this, &DesktopFilesetDetailsScreenState::runQueuedUpdate);
}

void DesktopFilesetDetailsScreenState::runQueuedUpdate()
{
    // Both flags are cleared before the work, so an update that arrives during it queues a new run
    // instead of being lost.
    m_updateQueued = false;
    const bool fetch = std::exchange(m_fetchQueued, false);
    if (!m_shown)
        return;
    if (fetch)
        fetchFilesetDetails();
    else
        Q_EMIT changed();
}

void DesktopFilesetDetailsScreenState::fetchFilesetDetails()
{
    if (!m_shown)
        return;
    // One fetch at a time: updates meanwhile ask for one more after it.
    if (m_fetching) {
        m_fetchAgain = true;
        return;
    }
    m_fetching = true;
    // With details on screen, the old content and any earlier error stay until the new outcome is
    // in.
    if (!_details) {
        _isLoading = true;
        _error.reset();
        Q_EMIT changed();
    }
    QPointer<DesktopFilesetDetailsScreenState> self(this);
    _serverApi.getFilesetDetails(m_revisionId, _cancelToken, [self](const Outcome<FilesetDetailsModel>& outcome) {
        if (!self)
            return;
        // The destructor calls fetchEnded() on every way out of this callback, after the outcome
        // has been stored. Without it an early return would leave m_fetching set, and later
        // fetches would only set m_fetchAgain.
        struct FetchEnds {
            QPointer<DesktopFilesetDetailsScreenState> screen;
            bool fetched = false;
            ~FetchEnds()
            {
                if (screen)
                    screen->fetchEnded(fetched);
            }
        } fetchEnds{self};
        if (!self->m_shown)
            return;
        if (outcome.ok()) {
            self->_error.reset();
            if (self->_details)
                self->_details->update(outcome.get());
            else
                self->_details = new FilesetView(outcome.get(), self->m_translate, self);
            fetchEnds.fetched = true;
            return;
        }
        // A cancelled call says nothing about the fileset, so the error stays as it was.
        if (outcome.failedWith<ServerApiCancelledException>())
            return;
        if (outcome.failedWith<ServerApiDeviceLockedException>() || outcome.failedWith<ServerApiNotFoundException>()) {
            Q_EMIT self->redirectToHomeScreen();
            return;
        }
        if (outcome.failedWith<ServerApiException>() || outcome.failedWith<ServerApiDeviceMissingException>()) {
            self->_error = ApiErrorMessage::failedToFetchData;
            return;
        }
        logUnexpectedFailure(QStringLiteral("[Details] "), QStringLiteral("Failed to fetch fileset details"), outcome.error());
    });
}

void DesktopFilesetDetailsScreenState::fetchEnded(bool fetched)
{
    m_fetching = false;
    if (!m_shown)
        return;
    _isLoading = false;
    // One redraw per fetch, then the outcome of a pending request.
    Q_EMIT changed();
    // Reported after the redraw, and only for fresh data. The QPointer is tested again because
    // slots of changed() have run in between.
    if (fetched && _details)
        Q_EMIT reportStatus(_details);
    // Goes through the queue instead of fetching directly, so a fetch that completes inside its
    // own call can't recurse.
    if (std::exchange(m_fetchAgain, false))
        queueUpdate(true);
}

void DesktopFilesetDetailsScreenState::dispose()
{
    if (!m_shown)
        return;
    // Cleared before the cancel, so a completion that runs from within cancel() already finds the
    // screen closed.
    m_shown = false;
    disconnect(_refreshSubscription);
    disconnect(m_connectionWatch);
    if (_cancelToken)
        _cancelToken->cancel();
}

ConnectionStatus DesktopFilesetDetailsScreenState::shownStatus() const
{
    const auto& state = _serverApi.controllerState();
    // A known controller state that is not enrolled counts as not connected, even if the
    // connection itself is up. Without a state the connection status alone decides.
    if (state && state->enrolled != true)
        return ConnectionStatus::notConnected;
    return _serverApi.connectionStatus();
}

bool DesktopFilesetDetailsScreenState::noConnectionShown() const
{
    const auto& state = _serverApi.controllerState();
    return _serverApi.connectionStatus() != ConnectionStatus::connected || (state && state->enrolled != true);
}

QString DesktopFilesetDetailsScreenState::noConnectionText() const
{
    return ConnectionCheck::bannerMessage(shownStatus(), m_translate);
}
