#pragma once
// The portal logger "Kiosk": one threshold, the appenders that records go to, and the set-up
// and shut-down of the portal's log file. Single-threaded (the user-interface thread).

#include "portal/src/utils/LogAppender.h"
#include "portal/src/utils/LogWriter.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>


class KioskLogger {
public:
    static KioskLogger& instance();

    static QString name() { return QStringLiteral("Kiosk"); }

    LogLevel threshold() const { return m_threshold; }
    void setThreshold(LogLevel level) { m_threshold = level; }
    bool isLoggable(LogLevel level) const { return int(level) >= int(m_threshold); }

    void log(LogLevel level, const QString& message, const std::optional<LogError>& error);

    void attach(std::shared_ptr<LogAppender> appender);
    // Appenders that quitLogging disposes (the file appenders).
    void registerAppender(std::shared_ptr<LogAppender> appender);
    void disposeRegistered();
    // Back to the state of a fresh process: no appenders, threshold INFO. For tests.
    void resetForTest();

private:
    LogLevel m_threshold = LogLevel::Info;
    std::vector<std::shared_ptr<LogAppender>> m_attached;
    std::vector<std::shared_ptr<LogAppender>> m_registered;
};

// The daemon's debugLevel as the portal's threshold: 5 or less SEVERE, 6-7 WARNING, 8-10 INFO,
// 11-99 FINE, 100-101 FINEST, above ALL.
LogLevel thresholdForDebugLevel(int debugLevel);
void setLogLevel(int debugLevel);

// "$HOME/Library/Application Support/Halvex".
QString getLogPath();
// The log file inside it.
QString getLogFilePath();

// Once at start: threshold, log folder, the rotated "kiosk.log" appender, and, unless silent,
// the console.
void setupLoggingToFile(int debugLevel, bool silent);

// Right before the portal ends: every registered appender flushed and closed.
void quitLogging();
