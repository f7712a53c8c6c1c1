#include "core/installers/UpgradeRetryTracker.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"

#include <algorithm>

namespace {

QDateTime nowUtc()
{
    return QDateTime::fromMSecsSinceEpoch(currentTimeMs(), Qt::UTC);
}

} // namespace

bool UpgradeRetryTracker::shouldRetry(const QString& version, int freeAttempts, int64_t baseDelaySeconds,
                                      int64_t maxDelaySeconds, int limit)
{
    if (version != m_trackedVersion) {
        m_attempts = 0;
        m_trackedVersion = version;
        LOG_DEBUG("New version detected (%1), resetting retry counter", version);
        return true;
    }
    const int escalation = m_attempts - freeAttempts;
    if (escalation < 0)
        return true;
    if (limit >= 0 && escalation >= limit) {
        LOG_INFO("Upgrade retry limit reached for version %1 after %2 attempts; waiting for an explicit reschedule "
                 "or target change",
                 version, m_attempts);
        return false;
    }
    int64_t delay = baseDelaySeconds;
    for (int step = 0; step < escalation && delay < maxDelaySeconds; ++step)
        delay *= 2;
    delay = std::min(delay, maxDelaySeconds);

    const int64_t elapsed = m_lastAttempt.isNull() ? 0 : m_lastAttempt.secsTo(nowUtc());
    if (elapsed >= delay)
        return true;
    LOG_INFO("Upgrade backoff in effect for version %1 (attempt %2, escalation %3): %4s remaining of %5s", version,
             m_attempts, escalation, qint64(delay - elapsed), qint64(delay));
    return false;
}

void UpgradeRetryTracker::recordAttempt(const QString& version, bool success)
{
    if (success) {
        reset();
        LOG_DEBUG("Upgrade successful, retry state reset");
        return;
    }
    ++m_attempts;
    m_lastAttempt = nowUtc();
    m_trackedVersion = version;
    LOG_DEBUG("Upgrade attempt failed for version %1 (attempt %2)", version, m_attempts);
}

void UpgradeRetryTracker::reset()
{
    m_attempts = 0;
    m_trackedVersion.clear();
    m_lastAttempt = QDateTime();
}

void UpgradeRetryTracker::startCooldown(const QString& version, int attemptCount)
{
    m_attempts = attemptCount;
    m_lastAttempt = nowUtc();
    m_trackedVersion = version;
    LOG_INFO("Deferring further upgrade attempts for version %1 after an indeterminate installer result", version);
}
