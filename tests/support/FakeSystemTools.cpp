/*
 * Remembers only the tools marked missing, so one that no test touched counts as available, and
 * hands the rest to HX::runProcess().
 */
#include "support/FakeSystemTools.h"

namespace hxtest {

void FakeSystemTools::setAvailable(HX::SystemTool tool, bool available)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (available)
        m_missing.remove(int(tool));
    else
        m_missing.insert(int(tool));
}

bool FakeSystemTools::available(HX::SystemTool tool) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_missing.contains(int(tool));
}

HX::ProcessResult FakeSystemTools::run(HX::SystemTool tool, const HX::ProcessRequest& request)
{
    // available() takes m_mutex and lets it go again, so run() must not hold it here: std::mutex
    // is not recursive. The program then runs unlocked.
    if (!available(tool)) {
        HX::ProcessResult result;
        result.outcome = HX::ProcessResult::Outcome::FailedToStart;
        result.errorText = QStringLiteral("not available");
        return result;
    }
    HX::ProcessRequest program = request;
    program.program = HX::macToolProgram(tool);
    return HX::runProcess(program);
}

FakeSystemTools& defaultSystemTools()
{
    static FakeSystemTools tools;
    return tools;
}

} // namespace hxtest
