#pragma once
// Decides whether another attempt at upgrading to a version may start now: a number of free
// attempts, then a back-off that doubles after each further failure up to a ceiling. State is
// in memory only, so a restart of the daemon forgets it. Not locked: its owner uses it from one
// thread at a time. "Now" is the process clock (ProcessFlags.h).

#include <QDateTime>
#include <QString>

#include <cstdint>

class UpgradeRetryTracker {
public:
    // limit < 0: no limit on the number of attempts after the free ones.
    bool shouldRetry(const QString& version, int freeAttempts, int64_t baseDelaySeconds, int64_t maxDelaySeconds,
                     int limit);
    void recordAttempt(const QString& version, bool success);
    void reset();
    // Makes the next attempt wait as if `attemptCount` attempts had just failed.
    void startCooldown(const QString& version, int attemptCount);

    int attempts() const { return m_attempts; }
    QDateTime lastAttempt() const { return m_lastAttempt; }
    QString trackedVersion() const { return m_trackedVersion; }

private:
    int m_attempts = 0;
    QDateTime m_lastAttempt;
    QString m_trackedVersion;
};
