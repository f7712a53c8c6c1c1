/*
 * Filters records by one threshold and hands those that pass to the attached appenders. Two lists
 * share ownership of the appenders: the attached ones receive records, the registered ones are
 * disposed at shut-down. setupLoggingToFile puts the file appender in both, and quitLogging later
 * closes it through disposeRegistered.
 */
#include "portal/src/utils/KioskLogger.h"

#include "portal/src/utils/ConsoleLogAppender.h"
#include "portal/src/utils/RotatingFileAppender.h"

#include <QDir>
#include <QThread>

#include <cstdio>

KioskLogger& KioskLogger::instance()
{
    static KioskLogger logger;
    return logger;
}

void KioskLogger::log(LogLevel level, const QString& message, const std::optional<LogError>& error)
{
    // Leaves before the record is built, so a dropped message costs no clock or thread lookup.
    if (!isLoggable(level) || m_attached.empty())
        return;
    LogRecord record{level, message, error, QDateTime::currentDateTime(), QThread::currentThread()->objectName()};
    if (record.context.isEmpty())
        record.context = QStringLiteral("main");
    // A copy: an appender may log (rotation does) while the list is walked.
    const auto appenders = m_attached;
    for (const auto& appender : appenders)
        appender->append(record);
}

void KioskLogger::attach(std::shared_ptr<LogAppender> appender)
{
    m_attached.push_back(std::move(appender));
}

// Registering alone brings no records; the appender must also be attached.
void KioskLogger::registerAppender(std::shared_ptr<LogAppender> appender)
{
    m_registered.push_back(std::move(appender));
}

void KioskLogger::disposeRegistered()
{
    // The list is emptied before the loop, so a nested call finds nothing left to dispose.
    const auto registered = std::move(m_registered);
    m_registered.clear();
    for (const auto& appender : registered) {
        appender->dispose();
        // Appenders that were only attached, such as the console, stay and still receive records.
        std::erase(m_attached, appender);
    }
}

void KioskLogger::resetForTest()
{
    disposeRegistered();
    m_attached.clear();
    m_threshold = LogLevel::Info;
}

LogLevel thresholdForDebugLevel(int debugLevel)
{
    // The first bound that fits decides, so the checks must stay in rising order; negative levels
    // also end at Severe.
    if (debugLevel <= 5)
        return LogLevel::Severe;
    if (debugLevel <= 7)
        return LogLevel::Warning;
    if (debugLevel <= 10)
        return LogLevel::Info;
    if (debugLevel <= 99)
        return LogLevel::Fine;
    if (debugLevel <= 101)
        return LogLevel::Finest;
    return LogLevel::All;
}

void setLogLevel(int debugLevel)
{
    KioskLogger::instance().setThreshold(thresholdForDebugLevel(debugLevel));
}

QString getLogPath()
{
    return QString::fromLocal8Bit(qgetenv("HOME")) + QStringLiteral("/Library/Application Support/Halvex");
}

QString getLogFilePath()
{
    return getLogPath() + QStringLiteral("/kiosk.log");
}

void setupLoggingToFile(int debugLevel, bool silent)
{
    setLogLevel(debugLevel);
    KioskLogger& logger = KioskLogger::instance();
    // mkpath also succeeds when the folder exists. On failure the message goes to stderr, as no
    // appender is attached here yet, and set-up goes on without a file.
    if (!QDir().mkpath(getLogPath())) {
        std::fprintf(stderr, "Cannot create directory: %s\n", qPrintable(getLogPath()));
    } else {
        auto file = std::make_shared<RotatingFileAppender>(getLogFilePath());
        logger.attach(file);
        logger.registerAppender(file);
    }
    if (!silent)
        logger.attach(std::make_shared<ConsoleLogAppender>());
}

void quitLogging()
{
    KioskLogger::instance().disposeRegistered();
}
