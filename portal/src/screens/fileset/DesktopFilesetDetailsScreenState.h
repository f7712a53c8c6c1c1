#pragma once
// The state of the fileset details screen (the FilesetDetailsScreenUtils operations): fetches
// the fileset from the API client after the first frame and after appList events, holds the
// model shown, the loading flag and the failure, and tells the view when to go home or to
// report the outcome of a pending request. Cancels its waits when the screen goes away.
//
// The client's updates come in bursts (each connect, state and close) and a fetch may complete
// inside the update that asked for it: the screen answers a burst once, from the event loop,
// and a refresh changes the view it holds in place, so the page drawn from it is never torn
// down and rebuilt inside a signal it is handling. Only the first fetch shows the spinner.

#include "portal/src/api/ServerApi.h"
#include "portal/src/screens/fileset/FilesetView.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <memory>
#include <utility>
#include <optional>

class DesktopFilesetDetailsScreenState : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 revisionId READ revisionId CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(FilesetView* details READ details NOTIFY changed)
    // The not-connected message above the body, with its text.
    Q_PROPERTY(bool noConnectionShown READ noConnectionShown NOTIFY changed)
    Q_PROPERTY(QString noConnectionText READ noConnectionText NOTIFY changed)

public:
    DesktopFilesetDetailsScreenState(qint64 revisionId, ServerApi& api, const Translate& translate,
                                     QObject* parent = nullptr);
    ~DesktopFilesetDetailsScreenState() override;

    qint64 revisionId() const { return m_revisionId; }
    bool isLoading() const { return _isLoading; }
    bool hasError() const { return _error.has_value(); }
    FilesetView* details() const { return _details; }
    bool noConnectionShown() const;
    QString noConnectionText() const;

    // Subscribes to the update events and fetches once the current frame is done.
    Q_INVOKABLE void initState();
    Q_INVOKABLE void fetchFilesetDetails();
    Q_INVOKABLE void dispose();

Q_SIGNALS:
    void changed();
    void redirectToHomeScreen();
    // The fileset's outcome may be due (reportFilesetStatus).
    void reportStatus(FilesetView* fileset);

private:
    ConnectionStatus shownStatus() const;
    // Runs the queued work of the updates since the last run: a fetch after appList, else a redraw.
    void queueUpdate(bool fetch);
    void runQueuedUpdate();
    void fetchEnded(bool fetched);

    qint64 m_revisionId;
    ServerApi& _serverApi;
    const Translate& m_translate;
    QMetaObject::Connection _refreshSubscription;
    QMetaObject::Connection m_connectionWatch;
    QPointer<FilesetView> _details;
    bool _isLoading = true;
    std::optional<ApiErrorMessage> _error;
    std::shared_ptr<CancelToken> _cancelToken;
    bool m_shown = true;
    bool m_updateQueued = false;
    bool m_fetchQueued = false;
    bool m_fetching = false;
    bool m_fetchAgain = false;
};
