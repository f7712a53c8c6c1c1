/*
 * Holds one process-wide slot for the queries; the native getter is passed along as the fallback.
 */
#include "core/platform/KernelQueries.h"

#include "core/platform/InstalledSeam.h"

namespace HX {
namespace {
constinit InstalledSeam<KernelQueries> s_seam;
}

KernelQueries& kernelQueries()
{
    return s_seam.get(nativeKernelQueries);
}

void installKernelQueries(KernelQueries* queries)
{
    s_seam.install(queries);
}

} // namespace HX
