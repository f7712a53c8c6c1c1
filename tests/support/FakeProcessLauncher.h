#pragma once
// A process launcher for tests: starts nothing, records every request and answers from a script.
// While it lives it is HX::ProcessLauncher::instance() (construct with install = false to hand it
// to code that takes a launcher directly). Calls may come from any thread.

#include "core/foundation/ProcessLauncher.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>

namespace hxtest {

class FakeProcessLauncher : public HX::ProcessLauncher {
public:
    using Call = HX::ProcessRequest;
    using Result = HX::ProcessResult;

    // Results a script commonly needs.
    static Result exited(const QByteArray& standardOutput = {}, int exitCode = 0, const QByteArray& standardError = {});
    static Result timedOut(const QByteArray& standardOutputSoFar = {});
    static Result failedToStart();

    explicit FakeProcessLauncher(bool install = true);
    ~FakeProcessLauncher() override;

    // Answer for every call of program, or for program with exactly these arguments (which wins).
    void setResult(const QString& program, const Result& result);
    void setResult(const QString& program, const QStringList& arguments, const Result& result);
    // Answer for calls nothing else matches; by default a program that could not be started.
    void setDefaultResult(const Result& result);
    // Computes the answer for every call; wins over the scripted results.
    void setHandler(std::function<Result(const Call&)> handler);

    QList<Call> calls() const;
    void clearCalls();

    Result run(const Call& request) override;

private:
    struct Rule {
        QString program;
        std::optional<QStringList> arguments;
        Result result;
    };

    bool m_installed;
    mutable std::mutex m_mutex;
    QList<Call> m_calls;
    QList<Rule> m_rules;
    Result m_default = failedToStart();
    std::function<Result(const Call&)> m_handler;
};

} // namespace hxtest
