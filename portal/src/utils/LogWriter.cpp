/*
 * Names the levels and lets callers ask whether a level passes the threshold.
 */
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
    // Reached only by a value outside the enumerators, for example 850, which is then shown as
    // "850".
    return QString::number(int(level));
}

bool LogWriter::enabled(LogLevel level) const
{
    // The same test KioskLogger::log applies first.
    return KioskLogger::instance().isLoggable(level);
}
