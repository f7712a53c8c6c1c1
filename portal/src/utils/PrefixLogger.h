#pragma once
// A component's logger: its tag ("[HXCLD] ", "[config] " ...) in front of every message, through
// the shared LoggingAdapter.

#include "portal/src/utils/LoggingAdapter.h"

#include <QString>

#include <memory>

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
