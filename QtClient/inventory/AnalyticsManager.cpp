/*
 * Counts events by name and posts the counts when a timer fires. The mutex guards the counter map,
 * as counting may go on while a post is under way. Counts leave the map only after a successful
 * post, and only by the amount sent, so a failed post is made up for by the next one.
 */
#include "QtClient/inventory/AnalyticsManager.h"

#include "QtClient/server/ClientFingerprint.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/http/InventoryClient.h"

#include <QMutexLocker>

#include <algorithm>
#include <climits>

namespace HX {
namespace {

const char* const kIntervalVariable = "HXCLD_SEND_ANALYTICS_INTERVAL_MINUTES";
constexpr int kDefaultIntervalMinutes = 720;

} // namespace

AnalyticsManager::AnalyticsManager()
{
    connect(&m_sendTimer, &QTimer::timeout, this, &AnalyticsManager::onSendTimer);
    startTimer();
}

AnalyticsManager::~AnalyticsManager() = default;

// A value of "5" gives 5 minutes; an unset variable, "abc" or "0" gives the default of 720.
int AnalyticsManager::_getSendIntervalInMinutes()
{
    bool ok = false;
    const int minutes = qEnvironmentVariableIntValue(kIntervalVariable, &ok);
    // Zero would post on every pass of the event loop; a negative interval starts no timer.
    return ok && minutes > 0 ? minutes : kDefaultIntervalMinutes;
}

void AnalyticsManager::startTimer()
{
    // The timer counts milliseconds in an int: a longer interval is cut to the longest it takes.
    const qint64 ms = qint64(_getSendIntervalInMinutes()) * 60000;
    // The product is computed in 64 bits because an int would overflow: from 35792 minutes on, it
    // exceeds INT_MAX and is cut.
    m_sendTimer.start(int(std::min<qint64>(ms, INT_MAX)));
}

void AnalyticsManager::_set(const QString& name, float value)
{
    QMutexLocker lock(&m_mutex);
    m_counters.insert(name, value);
}

// A name not yet in the map reads as 0, so the first call creates the counter. Reading and storing
// share one lock; otherwise two simultaneous calls could lose a count.
void AnalyticsManager::_inc(const QString& name, float delta)
{
    QMutexLocker lock(&m_mutex);
    m_counters.insert(name, m_counters.value(name).toFloat() + delta);
}

void AnalyticsManager::reportKioskAppInstall()
{
    _inc(QStringLiteral("river2_install_app_requests"), 1);
}

void AnalyticsManager::reportKioskAppUninstall()
{
    _inc(QStringLiteral("river2_uninstall_app_requests"), 1);
}

void AnalyticsManager::reportKioskAppReinstall()
{
    _inc(QStringLiteral("river2_reinstall_app_requests"), 1);
}

void AnalyticsManager::onSendTimer()
{
    QVariantMap sent;
    {
        QMutexLocker lock(&m_mutex);
        if (m_counters.isEmpty()) {
            LOG_DEBUG("[%1] no data; skip sending analytics", "onSendTimer");
            return;
        }
        // The copy fixes what this post contains; the subtraction below must use the same numbers.
        sent = m_counters;
    }
    LOG_DEBUG("[%1] send analytics", "onSendTimer");
    const QString fingerprint = HXSingleton<ClientFingerprint>::instance()->getMachineFingerprint();
    // The post waits without the lock: the portal link keeps counting meanwhile.
    const NetworkReply reply = HXSingleton<InventoryClient>::instance()->sendAnalytics(fingerprint, sent);
    if (!reply.errorString.isEmpty()) {
        LOG_FATAL("[%1] failed to send analytics: %2", "onSendTimer", reply.errorMessage());
        return;
    }
    QMutexLocker lock(&m_mutex);
    for (auto it = sent.cbegin(); it != sent.cend(); ++it) {
        // With 3 sent and 2 more counted meanwhile, 5 - 3 leaves 2 for the next post. A counter
        // that reaches 0 is removed, so an idle interval finds the map empty and sends nothing.
        const float left = m_counters.value(it.key()).toFloat() - it.value().toFloat();
        if (left > 0)
            m_counters.insert(it.key(), left);
        else
            m_counters.remove(it.key());
    }
}

QVariantMap AnalyticsManager::countersForTests() const
{
    QMutexLocker lock(&m_mutex);
    return m_counters;
}

// Restarting the timer also reads the interval variable again, so a changed value takes effect
// here.
void AnalyticsManager::resetForTests()
{
    {
        QMutexLocker lock(&m_mutex);
        m_counters.clear();
    }
    startTimer();
}

} // namespace HX
