#include "core/platform/PackageReceipts.h"

#include "core/platform/InstalledSeam.h"

namespace HX {
namespace {
constinit InstalledSeam<PackageReceipts> s_seam;
}

PackageReceipts& packageReceipts()
{
    return s_seam.get(nativePackageReceipts);
}

void installPackageReceipts(PackageReceipts* receipts)
{
    s_seam.install(receipts);
}

} // namespace HX
