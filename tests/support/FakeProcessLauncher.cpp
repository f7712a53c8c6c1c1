/*
 * Answers launch requests from scripted rules or a handler, without starting a process. Static
 * helpers build typical results, the setters store them under m_mutex, and run() records each
 * request before choosing the answer. The handler comes first, then a rule with exact arguments,
 * then one for the program alone, then the default.
 */
#include "support/FakeProcessLauncher.h"

namespace hxtest {

FakeProcessLauncher::Result FakeProcessLauncher::exited(const QByteArray& standardOutput, int exitCode,
                                                        const QByteArray& standardError)
{
    Result result;
    result.outcome = Result::Outcome::Exited;
    result.exitCode = exitCode;
    result.standardOutput = standardOutput;
    result.standardError = standardError;
    return result;
}

// Output passed here stands for what the program wrote before the time ran out.
FakeProcessLauncher::Result FakeProcessLauncher::timedOut(const QByteArray& standardOutputSoFar)
{
    Result result;
    result.outcome = Result::Outcome::TimedOut;
    result.standardOutput = standardOutputSoFar;
    result.errorText = QStringLiteral("timed out (scripted)");
    return result;
}

// Also the initial default, so an unscripted program looks as if it could not be started.
FakeProcessLauncher::Result FakeProcessLauncher::failedToStart()
{
    Result result;
    result.outcome = Result::Outcome::FailedToStart;
    result.errorText = QStringLiteral("not scripted");
    return result;
}

FakeProcessLauncher::FakeProcessLauncher(bool install)
    : m_installed(install)
{
    if (m_installed)
        HX::ProcessLauncher::setInstance(this);
}

FakeProcessLauncher::~FakeProcessLauncher()
{
    // Passes null and does not bring back a launcher set earlier, so installed fakes should not
    // overlap in lifetime.
    if (m_installed)
        HX::ProcessLauncher::setInstance(nullptr);
}

void FakeProcessLauncher::setResult(const QString& program, const Result& result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rules.removeIf([&program](const Rule& rule) { return rule.program == program && !rule.arguments; });
    m_rules.append({program, std::nullopt, result});
}

void FakeProcessLauncher::setResult(const QString& program, const QStringList& arguments, const Result& result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A rule without arguments never equals a list, not even an empty one, so the general answer
    // for the program survives.
    m_rules.removeIf([&](const Rule& rule) { return rule.program == program && rule.arguments == arguments; });
    m_rules.prepend({program, arguments, result});
}

void FakeProcessLauncher::setDefaultResult(const Result& result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_default = result;
}

void FakeProcessLauncher::setHandler(std::function<Result(const Call&)> handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handler = std::move(handler);
}

QList<FakeProcessLauncher::Call> FakeProcessLauncher::calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

void FakeProcessLauncher::clearCalls()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
}

FakeProcessLauncher::Result FakeProcessLauncher::run(const Call& request)
{
    std::function<Result(const Call&)> handler;
    Result result = m_default;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.append(request);
        // The handler is copied under the lock and called outside it, so it may use this object's
        // other methods, and a slow one does not block other threads.
        handler = m_handler;
        // Rules with arguments sit in front, so the first match is the most specific one.
        for (const Rule& rule : m_rules) {
            if (rule.program == request.program && (!rule.arguments || *rule.arguments == request.arguments)) {
                result = rule.result;
                break;
            }
        }
    }
    // The request is already recorded here, so calls() includes it even while the handler runs.
    if (handler)
        result = handler(request);
    return result;
}

} // namespace hxtest
