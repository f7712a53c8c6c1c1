/*
 * Holds one process-wide set of source functions; each getter looks up the current set again on
 * every call and keeps no answer, so it can be asked again whenever the record is built.
 */
#include "QtClient/status/StatusSources.h"

#include "core/foundation/HookSet.h"

namespace HX {
namespace {
constinit HookSet<StatusSources> s_sources;
} // namespace

StatusSources installStatusSources(const StatusSources& sources)
{
    return s_sources.install(sources);
}

ucgid_t statusClientId()
{
    auto* source = s_sources.current().clientId;
    return source != nullptr ? source() : ucgid_t(0);
}

QString statusMachineFingerprint()
{
    auto* source = s_sources.current().machineFingerprint;
    return source != nullptr ? source() : QString();
}

bool statusArchived()
{
    auto* source = s_sources.current().archived;
    return source != nullptr && source();
}

} // namespace HX
