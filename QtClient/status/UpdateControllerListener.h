#pragma once
// Holds the outbound connection to an update controller that the server asks for; lives in the
// status server's worker thread. Each request replaces the connection; it never reconnects on
// its own. Requests come from any thread: the latest one waits for the worker, which takes it
// on its next turn, and a new connection is made at most once per kSpacingMs (the latest of the
// requests meanwhile follows at its end), so a flood of requests never queues work in the
// worker and ends there when it ends. The requests' line is said once per target, then summed.

#include "core/foundation/RepeatedLines.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

namespace HX {

class StatusConnectionHandler;

class UpdateControllerListener : public QObject {
    Q_OBJECT
public:
    static constexpr int kSpacingMs = 1000;
    // Targets named on their own in a minute; later ones are summed together.
    static constexpr int kTargetsNamed = 16;

    UpdateControllerListener();
    ~UpdateControllerListener() override;

    // "host:port" of the last request; empty before the first. Any thread.
    QString target() const;
    // The current connection; none before the first request. Worker thread.
    StatusConnectionHandler* connection() const { return m_connection.get(); }

    // Any thread: asks for a connection to that update controller.
    void request(const QString& hostName, quint16 port);

private:
    // Worker thread: connects to the request that waits, once the spacing allows.
    void takeRequest();

    mutable QMutex m_mutex;
    QString m_target;
    // Under the mutex: the request that waits and whether the worker's turn for it is queued.
    QString m_waitingHost;
    quint16 m_waitingPort = 0;
    bool m_waiting = false;
    bool m_turnQueued = false;
    RepeatedLines m_lines{QStringLiteral("connectToUpdateController")};
    int m_targetsNamed = 0;
    qint64 m_targetsSince = 0;
    // Worker thread only.
    QTimer m_spacing{this};
    QElapsedTimer m_lastConnection;
    std::unique_ptr<StatusConnectionHandler> m_connection;
};

} // namespace HX
