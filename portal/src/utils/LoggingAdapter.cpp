/*
 * Forwards records to the single KioskLogger, which does the filtering.
 */
#include "portal/src/utils/LoggingAdapter.h"

#include "portal/src/utils/KioskLogger.h"

void LoggingAdapter::log(LogLevel level, const QString& message, const std::optional<LogError>& error)
{
    KioskLogger::instance().log(level, message, error);
}

LoggingAdapter& LoggingAdapter::shared()
{
    // One instance can serve every caller, as it holds no state.
    static LoggingAdapter adapter;
    return adapter;
}
