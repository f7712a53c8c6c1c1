#pragma once
// Counts the portal's install, uninstall and reinstall requests and posts the counts to the
// inventory service ("analytics/<fingerprint>/") every HXCLD_SEND_ANALYTICS_INTERVAL_MINUTES
// minutes (720 by default). One process-wide object (HX::HXSingleton<HX::AnalyticsManager>),
// made at start-up before the main controller, living on the main thread.
//
// The portal server's signals count on the main thread, where the sends run too; the counters
// are locked all the same, so a count may come from any thread. A send posts a copy and, once
// the service has taken it, takes off only what it sent, so a request counted meanwhile is kept.
// A failed send keeps everything for the next tick. The counts live in memory only.

#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

namespace HX {

class AnalyticsManager : public QObject {
    Q_OBJECT
public:
    AnalyticsManager();
    ~AnalyticsManager() override;

    // The interval in minutes: the environment's value, or 720 when it is unset, not an
    // integer, or not positive.
    static int _getSendIntervalInMinutes();

    void _set(const QString& name, float value);
    void _inc(const QString& name, float delta);
    void reportKioskAppInstall();
    void reportKioskAppUninstall();
    void reportKioskAppReinstall();

    // Tests only: the counters not yet sent, and the timer's interval.
    QVariantMap countersForTests() const;
    int sendIntervalMsForTests() const { return m_sendTimer.interval(); }
    // Tests only: the state after construction, the timer restarted from the environment.
    void resetForTests();

public Q_SLOTS:
    void onSendTimer();

private:
    void startTimer();

    QTimer m_sendTimer;
    QVariantMap m_counters;
    mutable QMutex m_mutex;
};

} // namespace HX
