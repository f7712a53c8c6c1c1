/*
 * Answers process calls from a rule list or a handler instead of starting anything. Both
 * executeProcess() forms end in answer(), which records the call, picks the first matching rule or
 * else the default, and lets a handler replace that choice. m_mutex guards the script and the
 * record.
 */
#include "support/FakeProcessExecutor.h"

#include "core/foundation/Utilities.h"

namespace hxtest {

FakeProcessExecutor::FakeProcessExecutor(bool install)
    : m_installed(install)
{
    if (m_installed)
        HX::Utilities::setProcessExecutorMock(*this);
}

FakeProcessExecutor::~FakeProcessExecutor()
{
    if (m_installed)
        HX::Utilities::removeProcessExecutorMock();
}

void FakeProcessExecutor::setResult(const QString& program, const Result& result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Drops only the earlier rule without arguments, so a repeated call replaces the answer and
    // rules for exact arguments stay.
    m_rules.removeIf([&program](const Rule& rule) { return rule.program == program && !rule.arguments; });
    m_rules.append({program, std::nullopt, result});
}

void FakeProcessExecutor::setResult(const QString& program, const QList<QString>& arguments, const Result& result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rules.removeIf([&](const Rule& rule) { return rule.program == program && rule.arguments == arguments; });
    // Goes in front of the general rule. With one rule for "ls" and one for "ls -l", a call with
    // "-l" gets the specific answer and "-a" gets the general one.
    m_rules.prepend({program, arguments, result});
}

void FakeProcessExecutor::setDefaultResult(const Result& result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_default = result;
}

void FakeProcessExecutor::setHandler(std::function<Result(const Call&)> handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handler = std::move(handler);
}

QList<FakeProcessExecutor::Call> FakeProcessExecutor::calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

void FakeProcessExecutor::clearCalls()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
}

bool FakeProcessExecutor::answer(Call call, QByteArray& output) const
{
    std::function<Result(const Call&)> handler;
    Result result = m_default;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.append(call);
        // Copied so that it can run after the lock is released; a handler may then call calls() or
        // setResult() without deadlocking on the non-recursive mutex.
        handler = m_handler;
        // Rules with arguments sit in front, so the first match is the most specific one.
        for (const Rule& rule : m_rules) {
            if (rule.program == call.program && (!rule.arguments || *rule.arguments == call.arguments)) {
                result = rule.result;
                break;
            }
        }
    }
    if (handler)
        result = handler(call);
    output = result.output;
    return result.finished;
}

bool FakeProcessExecutor::executeProcess(const QString& program, const QList<QString>& arguments, int timeoutMs,
                                         QByteArray& output) const
{
    // No input is recorded as nullopt, which keeps this form apart from a call with empty input.
    return answer({program, arguments, timeoutMs, std::nullopt}, output);
}

bool FakeProcessExecutor::executeProcess(const QString& program, const QList<QString>& arguments, int timeoutMs,
                                         const QByteArray& input, QByteArray& output) const
{
    return answer({program, arguments, timeoutMs, input}, output);
}

} // namespace hxtest
