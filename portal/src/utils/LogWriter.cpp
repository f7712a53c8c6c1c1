#include "portal/src/utils/LogWriter.h"

#include "portal/src/utils/KioskLogger.h"

QString logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::All:
        return QStringLiteral("ALL");
    case LogLevel::Finest:
        return QStringLiteral("FINEST");
    case LogLevel::Fine:
        return QStringLiteral("FINE");
    case LogLevel::Info:
        return QStringLiteral("INFO");
    case LogLevel::Warning:
        return QStringLiteral("WARNING");
    case LogLevel::Severe:
        return QStringLiteral("SEVERE");
    }
    return QString::number(int(level));
}

bool LogWriter::enabled(LogLevel level) const
{
    return KioskLogger::instance().isLoggable(level);
}

void LoggingAdapter::log(LogLevel level, const QString& message, const std::optional<LogError>& error)
{
    KioskLogger::instance().log(level, message, error);
}

LoggingAdapter& LoggingAdapter::shared()
{
    static LoggingAdapter adapter;
    return adapter;
}

void PrefixLogger::log(LogLevel level, const QString& message, const std::optional<LogError>& error)
{
    LoggingAdapter::shared().log(level, m_prefix + message, error);
}

std::shared_ptr<PrefixLogger> getPrefixLogger(const QString& prefix)
{
    return std::make_shared<PrefixLogger>(prefix);
}
