#pragma once
// The unprefixed portal logger: records go to the "Kiosk" logger unchanged.

#include "portal/src/utils/LogWriter.h"

class LoggingAdapter : public LogWriter {
public:
    void log(LogLevel level, const QString& message, const std::optional<LogError>& error) override;
    // The shared unprefixed portal logger, made on first use.
    static LoggingAdapter& shared();
};
