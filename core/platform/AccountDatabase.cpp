#include "core/platform/AccountDatabase.h"

#include "core/platform/InstalledSeam.h"

namespace HX {
namespace {
constinit InstalledSeam<AccountDatabase> s_seam;
}

AccountDatabase& accountDatabase()
{
    return s_seam.get(nativeAccountDatabase);
}

void installAccountDatabase(AccountDatabase* database)
{
    s_seam.install(database);
}

} // namespace HX
