/*
 * Simulates service commands with a running flag per label and optional scripted answers. Each
 * command passes through scripted(), which logs it as "operation label" and returns the next
 * scripted answer, if there is one. Without one, the command succeeds and updates the flag, while
 * a query reports the flag through its exit code.
 */
#include "support/FakeServiceControl.h"

namespace hxtest {

HX::ServiceCommandResult FakeServiceControl::exited(int exitCode, const QByteArray& standardError)
{
    return HX::ServiceCommandResult{true, exitCode, standardError};
}

HX::ServiceCommandResult FakeServiceControl::hung()
{
    return HX::ServiceCommandResult{false, -1, {}};
}

FakeServiceControl::FakeServiceControl()
{
    HX::installServiceControl(this);
}

FakeServiceControl::~FakeServiceControl()
{
    HX::installServiceControl(nullptr);
}

void FakeServiceControl::setRunning(const QString& label, bool running)
{
    std::lock_guard lock(m_mutex);
    m_running[label] = running;
}

bool FakeServiceControl::isRunning(const QString& label) const
{
    std::lock_guard lock(m_mutex);
    return m_running.value(label);
}

void FakeServiceControl::script(const QString& operation, const QString& label,
                                const QList<HX::ServiceCommandResult>& answers)
{
    std::lock_guard lock(m_mutex);
    // Replaces answers left from an earlier script for the same operation and label; an empty list
    // brings back the default behaviour.
    m_script[operation + QLatin1Char(' ') + label] = answers;
}

QStringList FakeServiceControl::commands() const
{
    std::lock_guard lock(m_mutex);
    return m_commands;
}

// The caller must hold m_mutex, since this changes both the log and the script without locking.
std::optional<HX::ServiceCommandResult> FakeServiceControl::scripted(const QString& key)
{
    m_commands.append(key);
    auto it = m_script.find(key);
    if (it == m_script.end() || it->isEmpty())
        return std::nullopt;
    // The last answer is kept and repeats. With hung() then exited(0), the first call hangs and
    // every later one succeeds.
    return it->size() > 1 ? it->takeFirst() : it->first();
}

HX::ServiceCommandResult FakeServiceControl::query(const QString& label, int)
{
    std::lock_guard lock(m_mutex);
    if (auto answer = scripted(QStringLiteral("query ") + label))
        return *answer;
    return exited(m_running.value(label) ? 0 : 1);
}

HX::ServiceCommandResult FakeServiceControl::unload(const QString& label, int)
{
    std::lock_guard lock(m_mutex);
    // A scripted answer leaves the running flag alone, even when it reports success.
    if (auto answer = scripted(QStringLiteral("unload ") + label))
        return *answer;
    m_running[label] = false;
    return exited(0);
}

HX::ServiceCommandResult FakeServiceControl::starting(const QString& operation, const QString& label)
{
    std::lock_guard lock(m_mutex);
    std::optional<HX::ServiceCommandResult> answer = scripted(operation + QLatin1Char(' ') + label);
    if (!answer)
        answer = exited(0);
    // Unlike unload(), a scripted success also marks the service as running; a failed answer
    // leaves the flag as it was.
    if (answer->succeeded())
        m_running[label] = true;
    return *answer;
}

HX::ServiceCommandResult FakeServiceControl::kickstart(const QString& label, int)
{
    return starting(QStringLiteral("kickstart"), label);
}

HX::ServiceCommandResult FakeServiceControl::load(const QString& label, int)
{
    return starting(QStringLiteral("load"), label);
}

HX::ServiceCommandResult FakeServiceControl::start(const QString& label, int)
{
    return starting(QStringLiteral("start"), label);
}

} // namespace hxtest
