#include "core/platform/ApplicationBundleQuery.h"

#include "core/platform/InstalledSeam.h"

namespace HX {
namespace {
constinit InstalledSeam<ApplicationBundleQuery> s_seam;
}

ApplicationBundleQuery& applicationBundleQuery()
{
    return s_seam.get(nativeApplicationBundleQuery);
}

void installApplicationBundleQuery(ApplicationBundleQuery* query)
{
    s_seam.install(query);
}

} // namespace HX
