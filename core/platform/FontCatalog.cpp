#include "core/platform/FontCatalog.h"

#include <atomic>

namespace HX {
namespace {
std::atomic<FontCatalog*> s_installed{nullptr};
}

FontCatalog& fontCatalog()
{
    FontCatalog* installed = s_installed.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : nativeFontCatalog();
}

void installFontCatalog(FontCatalog* catalog)
{
    s_installed.store(catalog, std::memory_order_release);
}

} // namespace HX
