#pragma once
// Collects the portal logger's lines for the length of a test.

#include "portal/src/utils/KioskLogger.h"

#include <QStringList>

#include <memory>

namespace portaltest {

class LogCapture {
public:
    // Attaches itself with the threshold of debugLevel.
    explicit LogCapture(int debugLevel = 101);
    QStringList lines() const { return m_sink->lines; }
    int count(const QString& part) const;
    bool contains(const QString& part) const { return count(part) > 0; }

private:
    struct Sink : LogAppender {
        QStringList lines;
        void append(const LogRecord& record) override { lines.append(formatLogLine(record)); }
    };
    std::shared_ptr<Sink> m_sink;
};

} // namespace portaltest
