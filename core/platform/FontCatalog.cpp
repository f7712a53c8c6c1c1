/*
 * Hands out the installed font catalog, calling nativeFontCatalog only while none is installed.
 */
#include "core/platform/FontCatalog.h"

#include "core/platform/InstalledSeam.h"

namespace HX {
namespace {
constinit InstalledSeam<FontCatalog> s_seam;
}

FontCatalog& fontCatalog()
{
    return s_seam.get(nativeFontCatalog);
}

void installFontCatalog(FontCatalog* catalog)
{
    s_seam.install(catalog);
}

} // namespace HX
