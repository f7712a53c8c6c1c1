#include "QtClient/status/StatusSources.h"

#include <atomic>

namespace HX {
namespace {
std::atomic<ucgid_t (*)()> s_clientId{nullptr};
std::atomic<QString (*)()> s_machineFingerprint{nullptr};
std::atomic<bool (*)()> s_archived{nullptr};
} // namespace

StatusSources installStatusSources(const StatusSources& sources)
{
    StatusSources previous;
    previous.clientId = s_clientId.exchange(sources.clientId);
    previous.machineFingerprint = s_machineFingerprint.exchange(sources.machineFingerprint);
    previous.archived = s_archived.exchange(sources.archived);
    return previous;
}

ucgid_t statusClientId()
{
    auto* source = s_clientId.load();
    return source != nullptr ? source() : ucgid_t(0);
}

QString statusMachineFingerprint()
{
    auto* source = s_machineFingerprint.load();
    return source != nullptr ? source() : QString();
}

bool statusArchived()
{
    auto* source = s_archived.load();
    return source != nullptr && source();
}

} // namespace HX
