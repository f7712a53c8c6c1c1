#pragma once
// How every portal component logs: LogWriter's five operations, implemented by the unprefixed
// LoggingAdapter and by PrefixLogger. Single-threaded: the portal logs from its user-interface
// thread only.

#include "portal/src/utils/LogLevel.h"

#include <QString>

#include <optional>

// An error attached to a record: its type name and its text.
struct LogError {
    QString type;
    QString text;
};

class LogWriter {
public:
    virtual ~LogWriter() = default;

    void v(const QString& message) { log(LogLevel::Finest, message, std::nullopt); }
    void d(const QString& message) { log(LogLevel::Fine, message, std::nullopt); }
    void i(const QString& message) { log(LogLevel::Info, message, std::nullopt); }
    void w(const QString& message, std::optional<LogError> error = std::nullopt) { log(LogLevel::Warning, message, error); }
    void e(const QString& message, std::optional<LogError> error = std::nullopt) { log(LogLevel::Severe, message, error); }

    // False when a record of this level would be dropped: callers skip building costly texts.
    bool enabled(LogLevel level) const;

    virtual void log(LogLevel level, const QString& message, const std::optional<LogError>& error) = 0;
};
