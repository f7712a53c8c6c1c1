// A request the home screen repeats every 30 s against a server that refuses it every time:
// the log says it once, then sums the repeats, and says when the reason changes or it works.

#include "portal/src/utils/RepeatedFailureLog.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

class Lines : public LogWriter {
public:
    void log(LogLevel level, const QString& message, const std::optional<LogError>&) override
    {
        lines << logLevelName(level) + " " + message;
    }
    QStringList lines;
};

TEST(RepeatedFailureLog, SaysAFailureOnceThenSumsItsRepeats)
{
    const QString noHost = QStringLiteral("Request failed with: Request not sent: the URL /kiosk names no host");
    const QString first = "WARNING Fetching invitations failed: " + noHost + " (tried again quietly; repeats are summed)";
    const QString summed = "INFO Fetching invitations failed 20 more time(s): " + noHost + ", still failing";
    struct Row {
        const char* name;
        std::vector<std::optional<QString>> tries;   // a reason, or none for a success
        QStringList expected;
    };
    const Row rows[] = {
        {"one failure", {noHost}, {first}},
        {"22 alike", std::vector<std::optional<QString>>(22, noHost), {first, summed}},
        {"three alike, then a success",
         {noHost, noHost, noHost, std::nullopt},
         {first, "INFO Fetching invitations failed 2 more time(s): " + noHost + ", then succeeded"}},
        {"one failure, then a success", {noHost, std::nullopt}, {first, "INFO Fetching invitations succeeded again"}},
        {"the reason changes",
         {noHost, noHost, QStringLiteral("timeout")},
         {first, "INFO Fetching invitations failed 1 more time(s): " + noHost,
          "WARNING Fetching invitations failed: timeout (tried again quietly; repeats are summed)"}},
        {"successes alone say nothing", {std::nullopt, std::nullopt}, {}},
    };
    for (const Row& row : rows) {
        auto lines = std::make_shared<Lines>();
        RepeatedFailureLog log(lines, QStringLiteral("Fetching invitations"));
        for (const auto& reason : row.tries) {
            if (reason)
                log.failed(*reason);
            else
                log.succeeded();
        }
        EXPECT_EQ(lines->lines, row.expected) << row.name;
    }
}

} // namespace
