#pragma once
// Where the portal logger's records go (the rotated file, the console), and the line they make.

#include "portal/src/utils/LogWriter.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct LogRecord {
    LogLevel level = LogLevel::Info;
    QString message;
    std::optional<LogError> error;
    QDateTime time;        // local time of the record
    QString context;       // name of the executing context (the thread's name)
};

// "[context] yyyy-MM-dd hh:mm:ss.zzz LEVEL Kiosk - message", then "### type: text" for an error.
QString formatLogLine(const LogRecord& record);

class LogAppender {
public:
    virtual ~LogAppender() = default;
    virtual void append(const LogRecord& record) = 0;
    // Flushes and closes whatever the appender holds; it receives no records afterwards.
    virtual void dispose() {}
};
