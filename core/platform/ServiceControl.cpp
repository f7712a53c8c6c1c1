#include "core/platform/ServiceControl.h"

#include <atomic>

namespace HX {
namespace {
std::atomic<ServiceControl*> g_installed{nullptr};
} // namespace

ServiceControl& serviceControl()
{
    ServiceControl* installed = g_installed.load();
    return installed ? *installed : nativeServiceControl();
}

void installServiceControl(ServiceControl* control)
{
    g_installed.store(control);
}

} // namespace HX
