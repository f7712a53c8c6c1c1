#include "QtClient/inventory/AppUsageStatistics.h"

#include "model/HXIApplication.h"

AppUsageStatistics::AppUsageStatistics(const QDateTime& firstLaunch, const QDateTime& lastLaunch,
                                       const QDateTime& lastQuit, quint32 timesLaunched, quint32 totalSecondsUsed)
    : m_valid(true)
    , m_firstLaunch(firstLaunch)
    , m_lastLaunch(lastLaunch)
    , m_lastQuit(lastQuit)
    , m_timesLaunched(timesLaunched)
    , m_totalSecondsUsed(totalSecondsUsed)
    , m_averageUsageTime(timesLaunched == 0 ? 0 : totalSecondsUsed / timesLaunched)
{
}

void AppUsageStatistics::applyTo(HXIApplication& application) const
{
    if (!m_valid)
        return;
    // The file holds local times; the record wants the local calendar date.
    const QDate firstLaunch = m_firstLaunch.toLocalTime().date();
    if (firstLaunch.isValid())
        application.setFirst_launch_date(firstLaunch);
    const QDate lastLaunch = m_lastLaunch.toLocalTime().date();
    if (lastLaunch.isValid())
        application.setLast_launch_date(lastLaunch);
    const QDate lastQuit = m_lastQuit.toLocalTime().date();
    if (lastQuit.isValid())
        application.setLast_quit_date(lastQuit);
    application.setTimes_launched(m_timesLaunched);
    if (m_totalSecondsUsed != 0) {
        application.setTotal_time_used(m_totalSecondsUsed);
        application.setAverage_time_used(m_averageUsageTime);
    }
}
