#pragma once
// One failing request that is tried again and again (every 30 s, say) writes its failure once,
// then one summing line per kSummaryEvery repeats, when the reason changes and when it works
// again, instead of one line per try.

#include "portal/src/utils/LogWriter.h"

#include <QString>

#include <memory>

class RepeatedFailureLog {
public:
    static constexpr int kSummaryEvery = 20;

    // The first line of a failure goes at level; its sums and the success after it at Info.
    RepeatedFailureLog(std::shared_ptr<LogWriter> log, QString what, LogLevel level = LogLevel::Warning)
        : m_log(std::move(log)), m_what(std::move(what)), m_level(level)
    {
    }

    void failed(const QString& reason);
    void succeeded();

private:
    void sumUp(const QString& ending);

    std::shared_ptr<LogWriter> m_log;
    QString m_what;
    LogLevel m_level;
    bool m_failing = false;
    QString m_reason;
    int m_repeats = 0;   // failures with the same reason since the last line
};
