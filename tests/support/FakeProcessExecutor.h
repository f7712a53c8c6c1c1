#pragma once
// A process executor for tests: starts nothing, records every call and answers from a script.
// While it lives it is installed as HX::Utilities' executor (construct with install = false to
// hand it to code that takes an executor directly). Calls may come from any thread.

#include "core/foundation/ProcessExecutor.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

namespace hxtest {

class FakeProcessExecutor : public HX::ProcessExecutorInterface {
public:
    struct Call {
        QString program;
        QList<QString> arguments;
        int timeoutMs = 0;
        std::optional<QByteArray> input; // set for the form with input
    };
    struct Result {
        bool finished = true;
        QByteArray output;
    };

    explicit FakeProcessExecutor(bool install = true);
    ~FakeProcessExecutor() override;

    // Answer for every call of program, or for program with exactly these arguments (which wins).
    void setResult(const QString& program, const Result& result);
    void setResult(const QString& program, const QList<QString>& arguments, const Result& result);
    // Answer for calls nothing else matches; by default a program that could not be started.
    void setDefaultResult(const Result& result);
    // Computes the answer for every call; wins over the scripted results.
    void setHandler(std::function<Result(const Call&)> handler);

    QList<Call> calls() const;
    void clearCalls();

    bool executeProcess(const QString& program, const QList<QString>& arguments, int timeoutMs,
                        QByteArray& output) const override;
    bool executeProcess(const QString& program, const QList<QString>& arguments, int timeoutMs,
                        const QByteArray& input, QByteArray& output) const override;

private:
    struct Rule {
        QString program;
        std::optional<QList<QString>> arguments;
        Result result;
    };
    bool answer(Call call, QByteArray& output) const;

    bool m_installed;
    mutable std::mutex m_mutex;
    mutable QList<Call> m_calls;
    QList<Rule> m_rules;
    Result m_default{false, {}};
    std::function<Result(const Call&)> m_handler;
};

} // namespace hxtest
