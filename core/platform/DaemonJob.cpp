#include "core/platform/DaemonJob.h"

#include "core/platform/InstalledSeam.h"

namespace HX {
namespace {
constinit InstalledSeam<DaemonJob> s_seam;
}

DaemonJob& daemonJob()
{
    return s_seam.get(nativeDaemonJob);
}

void installDaemonJob(DaemonJob* job)
{
    s_seam.install(job);
}

} // namespace HX
