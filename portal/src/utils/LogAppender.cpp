/*
 * Turns a record into the text the appenders write.
 */
#include "portal/src/utils/LogAppender.h"

#include "portal/src/utils/KioskLogger.h"

QString formatLogLine(const LogRecord& record)
{
    // One arg call fills all places in a single pass, so a "%1" inside the message stays as it is.
    QString line = QStringLiteral("[%1] %2 %3 %4 - %5")
                       .arg(record.context,
                            record.time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")),
                            logLevelName(record.level), KioskLogger::name(), record.message);
    if (record.error)
        line += QStringLiteral("\n### ") + record.error->type + QStringLiteral(": ") + record.error->text;
    return line;
}
