#include "core/foundation/ListenRetry.h"

#include "core/foundation/Logger.h"

namespace HX {

ListenRetry::ListenRetry(RepeatedLines& lines, QString tag, QString context, Attempt tryOnce, QObject* parent)
    : QObject(parent)
    , m_lines(lines)
    , m_tag(std::move(tag))
    , m_context(std::move(context))
    , m_attempt(std::move(tryOnce))
    , m_timer(this)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { attempt(); });
}

void ListenRetry::setPauses(int firstMs, int lastMs)
{
    m_firstMs = qMax(firstMs, 1);
    m_lastMs = qMax(lastMs, m_firstMs);
    m_pauseMs = m_firstMs;
}

void ListenRetry::start(quint16 port)
{
    stop();
    m_port = port;
    attempt();
}

void ListenRetry::stop()
{
    m_timer.stop();
    m_pauseMs = m_firstMs;
    m_failures = 0;
}

void ListenRetry::attempt()
{
    QString error;
    if (m_attempt(error)) {
        if (m_failures > 0)
            LOG_INFO("[%1] Listening on port %2 after %3 failed attempts", m_tag, m_port, m_failures);
        m_failures = 0;
        m_pauseMs = m_firstMs;
        return;
    }
    ++m_failures;
    m_lines.say(LogLevel::WARN, QStringLiteral("bind|%1").arg(m_port),
                qstr("%1failed to listen on port number %2: %3. Trying port %2 again in %4 ms, then with a pause "
                     "that grows to %5 ms",
                     m_context, m_port, error, m_pauseMs, m_lastMs));
    m_timer.start(m_pauseMs);
    m_pauseMs = qMin(m_pauseMs * 2, m_lastMs);
}

} // namespace HX
