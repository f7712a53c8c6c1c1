#include "core/platform/DaemonJob.h"

#include <atomic>

namespace HX {
namespace {
std::atomic<DaemonJob*> s_installed{nullptr};
}

DaemonJob& daemonJob()
{
    DaemonJob* installed = s_installed.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : nativeDaemonJob();
}

void installDaemonJob(DaemonJob* job)
{
    s_installed.store(job, std::memory_order_release);
}

} // namespace HX
