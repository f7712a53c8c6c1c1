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
    dispose();
}

void DesktopFilesetDetailsScreenState::initState()
{
    QPointer<DesktopFilesetDetailsScreenState> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_shown)
            self->fetchFilesetDetails();
    });
    _refreshSubscription = connect(&_serverApi, &ServerApi::updated, this, [this](ServerUpdate update) {
        if (update == ServerUpdate::appList)
            fetchFilesetDetails();
    });
    // Every update may change what the title bar's message says.
    m_connectionWatch = connect(&_serverApi, &ServerApi::updated, this, &DesktopFilesetDetailsScreenState::changed);
}

void DesktopFilesetDetailsScreenState::fetchFilesetDetails()
{
    if (!m_shown)
        return;
    _isLoading = true;
    _error.reset();
    if (_details)
        _details->deleteLater();
    _details = nullptr;
    Q_EMIT changed();
    QPointer<DesktopFilesetDetailsScreenState> self(this);
    _serverApi.getFilesetDetails(m_revisionId, _cancelToken, [self](const Outcome<FilesetDetailsModel>& outcome) {
        if (!self || !self->m_shown)
            return;
        struct LoadingEnds {
            QPointer<DesktopFilesetDetailsScreenState> screen;
            ~LoadingEnds()
            {
                if (screen && screen->m_shown) {
                    screen->_isLoading = false;
                    Q_EMIT screen->changed();
                }
            }
        } loadingEnds{self};
        if (outcome.ok()) {
            if (self->_details)
                self->_details->deleteLater();
            self->_details = new FilesetView(outcome.get(), self->m_translate, self);
            Q_EMIT self->changed();
            Q_EMIT self->reportStatus(self->_details);
            return;
        }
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

void DesktopFilesetDetailsScreenState::dispose()
{
    if (!m_shown)
        return;
    m_shown = false;
    disconnect(_refreshSubscription);
    disconnect(m_connectionWatch);
    if (_cancelToken)
        _cancelToken->cancel();
}

ConnectionStatus DesktopFilesetDetailsScreenState::shownStatus() const
{
    const auto& state = _serverApi.controllerState();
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
