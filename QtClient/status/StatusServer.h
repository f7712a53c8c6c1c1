#pragma once
// The daemon's one live picture of what the client is doing: the status texts, the file being
// processed, a progress count, whether and when the server was last reached. Every subsystem
// that reports progress writes into it; the portal link, the bus's "get_status" handler and the
// legacy status protocol read it as the status record (toVariantMap). It also owns the
// "StatusServer" worker thread, which hosts the legacy status socket (imaging mode only) and the
// listener that keeps the update-controller connection.
//
// One object (HX::HXSingleton) in the main thread until process exit. Writers run on the main
// thread, readers on any: the status lock guards the texts, the worker objects and the building
// of the record; numbers, flags and times are atomic. No other lock is taken while the status
// lock is held (the record's outside values, from its sources, are gathered before it).

#include "QtClient/status/StatusSources.h"

#include "core/foundation/ucgid_t.h"

#include <QMutex>
#include <QObject>
#include <QReadWriteLock>
#include <QString>
#include <QVariantMap>

#include <atomic>

class QThread;

namespace HX {

class UpdateControllerListener;

class StatusServer : public QObject {
    Q_OBJECT
public:
    // The settings value that keeps the last successful connection across restarts.
    static const QString kLastSuccessfulConnectionKey; // "LastSuccessfulConnection"

    // Reads the last successful connection from the daemon's per-user settings store.
    StatusServer();
    // Stops the worker (up to 30000 ms), then stores the last successful connection.
    ~StatusServer() override;

    static StatusServer* instance();

    void setStatusText(const QString& text);
    QString getCurrentStatusText() const;
    void setMoreDescriptiveStatusText(const QString& text);
    QString getMoreDescriptiveStatusText() const;
    void setFileName(const QString& name);
    QString getFileName() const;
    // The descriptive text first, then the current one twice, and so on, whoever asks.
    QString getStatusText();

    // Not reset by a new maximum.
    void setProgressMaximum(int maximum);
    void stepCurrentProgressValue();
    void setCurrentProgressValue(int value);
    int currentProgressValue() const { return m_progressValue.load(); }
    int progressMaximum() const { return m_progressMaximum.load(); }
    // Value over maximum as a fraction (1.0 complete, not clamped); 0.0 while the maximum is 0.
    double getProgressPercentage() const;

    void setLastModelNumber(int modelNumber);
    int lastModelNumber() const { return m_lastModelNumber.load(); }
    // True while the server's last answer did not allow this client (the server connection).
    void setClientLock(bool locked);
    bool clientLock() const { return m_clientLock.load(); }
    // True after a logon that returned a user id (the server connection).
    void setLoggedOn(bool loggedOn);
    bool isLoggedOn() const { return m_loggedOn.load(); }
    bool connectedToServer() const { return m_connectedToServer.load(); }
    bool updatesFound() const { return m_updatesFound.load(); }
    // Seconds since 1970-01-01 UTC; 0 for never.
    qint64 lastConnectionAttempt() const { return m_lastConnectionAttempt.load(); }
    qint64 lastSuccessfulConnection() const { return m_lastSuccessfulConnection.load(); }

    // What the record reads from above: replaces the sources, after any read of the old ones
    // under way has ended, so what those reach may go once this returns. None until handed.
    // Any thread, but not from inside a source.
    void setSources(StatusSources sources);

    // The client id its sources give; 0 without one. Any thread.
    ucgid_t clientId() const;

    // The status record: exactly its 23 keys.
    QVariantMap toVariantMap();

    // Replaces the worker thread: stops the old one, then starts a new one with the update-
    // controller listener and the legacy status socket on port (none for 0).
    void initWithPort(quint16 port);
    // Quits the worker and waits up to msecs; false when it is still running then (it is then
    // left to end on its own and deletes itself).
    bool stopAndWait(int msecs);

    // Tests only: the port last given to initWithPort; the update controller the listener was
    // last asked to reach ("host:port", empty without listener or request).
    quint16 port() const;
    QString updateController() const;
    // Tests only: a fresh object's state (the stored connection time is read again); the worker
    // is stopped.
    void resetForTests();

    static constexpr int kWorkerStopWaitMs = 30000;

public Q_SLOTS:
    void setConnectedToServer(bool connected);
    void setUpdatesFound(bool found);
    void refreshLastConnectionAttempt();
    void refreshLastSuccessfulConnection();
    // Any thread: hands the request to the listener in the worker thread; dropped without one.
    void connectToUpdateController(const QString& hostName, quint16 port);
    // Runs in the worker thread as it ends: releases the objects that live in it.
    void workerThreadFinished();

private:
    qint64 readStoredSuccessfulConnection() const;

    QThread* m_workerThread = nullptr;
    UpdateControllerListener* m_listener = nullptr; // lives in the worker thread
    QString m_currentStatusText;
    QString m_fileName;
    QString m_moreDescriptiveStatusText;
    std::atomic<int> m_progressMaximum{0};
    std::atomic<int> m_progressValue{0};
    int m_rotation = 0;
    std::atomic<bool> m_connectedToServer{false};
    std::atomic<bool> m_updatesFound{false};
    std::atomic<qint64> m_lastConnectionAttempt{0};
    std::atomic<qint64> m_lastSuccessfulConnection{0};
    std::atomic<bool> m_clientLock{true};
    std::atomic<bool> m_loggedOn{false};
    bool m_descriptiveTextShown = false;
    std::atomic<int> m_lastModelNumber{0};
    const int m_queueTotal = 0;
    const int m_queueCurrent = 0;
    const int m_currentDravik = 0;
    mutable QMutex m_statusLock;
    // Held while a source runs: taken before the status lock, never inside it.
    mutable QReadWriteLock m_sourcesLock;
    StatusSources m_sources;

    quint16 m_port = 0;
    // The settings store's names, kept for the write at process exit.
    QString m_organization;
    QString m_application;
};

} // namespace HX
