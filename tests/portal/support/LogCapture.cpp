/*
 * Attaches a collecting sink to the shared logger and counts the captured lines that contain a
 * given text.
 */
#include "support/LogCapture.h"

namespace portaltest {

LogCapture::LogCapture(int debugLevel) : m_sink(std::make_shared<Sink>())
{
    setLogLevel(debugLevel);
    KioskLogger::instance().attach(m_sink);
}

int LogCapture::count(const QString& part) const
{
    int n = 0;
    for (const QString& line : m_sink->lines)
        n += line.contains(part) ? 1 : 0;
    return n;
}

} // namespace portaltest
