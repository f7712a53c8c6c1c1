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

    RepeatedFailureLog(std::shared_ptr<LogWriter> log, QString what) : m_log(std::move(log)), m_what(std::move(what)) {}

    void failed(const QString& reason);
    void succeeded();

private:
    void sumUp(const QString& ending);

    std::shared_ptr<LogWriter> m_log;
    QString m_what;
    bool m_failing = false;
    QString m_reason;
    int m_repeats = 0;   // failures with the same reason since the last line
};
