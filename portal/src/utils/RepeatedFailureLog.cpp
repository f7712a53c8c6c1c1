/*
 * Condenses a run of equal failures into a first line and occasional sums, with m_failing,
 * m_reason and m_repeats carrying the run between calls.
 */
#include "portal/src/utils/RepeatedFailureLog.h"

namespace {

QString withReason(const QString& reason)
{
    return reason.isEmpty() ? QString() : QStringLiteral(": ") + reason;
}

} // namespace

void RepeatedFailureLog::failed(const QString& reason)
{
    if (m_failing && reason == m_reason) {
        // The first failure is not a repeat, so sums come at the 21st, 41st and so on.
        if (++m_repeats >= kSummaryEvery)
            sumUp(QStringLiteral(", still failing"));
        return;
    }
    // Must run before m_reason is replaced, because the sum names the old reason.
    if (m_failing)
        sumUp(QString());
    m_failing = true;
    m_reason = reason;
    m_repeats = 0;
    m_log->log(m_level, m_what + QStringLiteral(" failed") + withReason(reason)
                            + QStringLiteral(" (tried again quietly; repeats are summed)"),
               std::nullopt);
}

void RepeatedFailureLog::succeeded()
{
    // A success outside a run of failures writes nothing.
    if (!m_failing)
        return;
    if (m_repeats > 0)
        sumUp(QStringLiteral(", then succeeded"));
    else
        m_log->i(m_what + QStringLiteral(" succeeded again"));
    m_failing = false;
    m_reason.clear();
    m_repeats = 0;
}

void RepeatedFailureLog::sumUp(const QString& ending)
{
    // With no repeats since the last line there is nothing to sum.
    if (m_repeats > 0) {
        m_log->i(m_what + QStringLiteral(" failed ") + QString::number(m_repeats) + QStringLiteral(" more time(s)")
                 + withReason(m_reason) + ending);
    }
    m_repeats = 0;
}
