/*
 * Puts a fixed tag before each message and passes it to the shared adapter.
 */
#include "portal/src/utils/PrefixLogger.h"

void PrefixLogger::log(LogLevel level, const QString& message, const std::optional<LogError>& error)
{
    LoggingAdapter::shared().log(level, m_prefix + message, error);
}

std::shared_ptr<PrefixLogger> getPrefixLogger(const QString& prefix)
{
    // Each call makes a new logger, even for an equal prefix.
    return std::make_shared<PrefixLogger>(prefix);
}
