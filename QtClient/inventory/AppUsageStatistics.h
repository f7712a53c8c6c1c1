#pragma once
// How often and how long one application was used, as the usage database holds it: a value
// copied freely. The default value is invalid (read from no row) and changes no record.

#include <QDateTime>
#include <QtGlobal>

class HXIApplication;

class AppUsageStatistics {
public:
    AppUsageStatistics() = default;
    // A valid value; the average is the whole seconds per launch (0 without launches).
    AppUsageStatistics(const QDateTime& firstLaunch, const QDateTime& lastLaunch, const QDateTime& lastQuit,
                       quint32 timesLaunched, quint32 totalSecondsUsed);

    bool isValid() const { return m_valid; }
    QDateTime firstLaunchDate() const { return m_firstLaunch; }
    QDateTime lastLaunchDate() const { return m_lastLaunch; }
    QDateTime lastQuitDate() const { return m_lastQuit; }
    quint32 timesLaunched() const { return m_timesLaunched; }
    quint32 totalSecondsUsed() const { return m_totalSecondsUsed; }
    quint32 averageUsageTime() const { return m_averageUsageTime; }

    // Writes the usage keys into the application's record: the three dates that are known,
    // the launch count always, the total and average only when some use was completed.
    void applyTo(HXIApplication& application) const;

private:
    bool m_valid = false;
    QDateTime m_firstLaunch;
    QDateTime m_lastLaunch;
    QDateTime m_lastQuit;
    quint32 m_timesLaunched = 0;
    quint32 m_totalSecondsUsed = 0;
    quint32 m_averageUsageTime = 0;
};
