#include "core/platform/AccountDatabase.h"

#include <atomic>

namespace HX {
namespace {
std::atomic<AccountDatabase*> s_installed{nullptr};
}

AccountDatabase& accountDatabase()
{
    AccountDatabase* installed = s_installed.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : nativeAccountDatabase();
}

void installAccountDatabase(AccountDatabase* database)
{
    s_installed.store(database, std::memory_order_release);
}

} // namespace HX
