/*
 * Looks up the font face to hand out by file path and face index, and logs each request.
 */
#include "support/FakeFontCatalog.h"

namespace hxtest {

FakeFontCatalog::FakeFontCatalog(bool install)
    : m_installed(install)
{
    if (m_installed)
        HX::installFontCatalog(this);
}

FakeFontCatalog::~FakeFontCatalog()
{
    if (m_installed)
        HX::installFontCatalog(nullptr);
}

std::optional<HX::FontFace> FakeFontCatalog::createFont(const HX::FontDescriptor& descriptor)
{
    const QPair<QString, int> key(descriptor.path, descriptor.faceIndex);
    // Logged before the lookup, so faces that cannot be made appear in the list too.
    opened.append(key);
    const auto it = faces.constFind(key);
    if (it == faces.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace hxtest
