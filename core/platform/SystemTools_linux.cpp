#include "core/platform/SystemTools.h"

namespace HX {
namespace {

// Debian has nothing that does these tools' jobs.
class AbsentSystemTools final : public SystemTools {
public:
    bool available(SystemTool) const override { return false; }
    ProcessResult run(SystemTool tool, const ProcessRequest&) override
    {
        ProcessResult result;
        result.outcome = ProcessResult::Outcome::FailedToStart;
        result.errorText = QStringLiteral("%1: not available on this platform").arg(systemToolFeature(tool));
        return result;
    }
};

} // namespace

SystemTools& nativeSystemTools()
{
    static AbsentSystemTools tools;
    return tools;
}

} // namespace HX
