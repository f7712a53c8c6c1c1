#pragma once
// How every portal component logs: LogWriter's five operations, the unprefixed adapter over
// the "Kiosk" logger, and PrefixLogger, which puts the component's tag in front of each message.
// Single-threaded: the portal logs from its user-interface thread only.

#include "portal/src/utils/LogLevel.h"

#include <QString>

#include <memory>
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

// Hands records to the portal logger unchanged.
class LoggingAdapter : public LogWriter {
public:
    void log(LogLevel level, const QString& message, const std::optional<LogError>& error) override;
    // The shared unprefixed portal logger, made on first use.
    static LoggingAdapter& shared();
};

class PrefixLogger : public LogWriter {
public:
    explicit PrefixLogger(QString prefix) : m_prefix(std::move(prefix)) {}
    void log(LogLevel level, const QString& message, const std::optional<LogError>& error) override;
    const QString& prefix() const { return m_prefix; }

private:
    QString m_prefix;
};

// Prefixes are given with their trailing blank ("[HXCLD] ").
std::shared_ptr<PrefixLogger> getPrefixLogger(const QString& prefix);
