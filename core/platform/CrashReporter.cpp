#include "core/platform/CrashReporter.h"

#include "core/foundation/Logger.h"

void CrashReporter::init()
{
    LOG_DEBUG("Core dump generation is disabled. Crashes will be reported under /Library/Logs/DiagnosticReports/");
}
