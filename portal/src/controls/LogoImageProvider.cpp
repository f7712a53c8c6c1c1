/*
 * Draws the branding logo for QML at the requested height. requestImage asks the callback for the
 * source on each request, without looking at the id, and render decodes and scales the bytes.
 */
#include "portal/src/controls/LogoImageProvider.h"

#include "portal/src/utils/PrefixLogger.h"

LogoImageProvider::LogoImageProvider(std::function<Logo::Source()> logo)
    : QQuickImageProvider(QQuickImageProvider::Image), m_logo(std::move(logo))
{
}

QImage LogoImageProvider::render(const Logo::Source& source, int height)
{
    // The built-in logo, the placeholder and an unreadable logo carry no bytes, so they give a
    // null image without a log line.
    if (source.bytes.isEmpty() || height <= 0)
        return {};
    QImage image;
    // The SVG format is named explicitly; for a raster image the null format lets Qt detect it
    // from the content.
    const char* format = source.kind == Logo::Kind::Svg ? "svg" : nullptr;
    if (!image.loadFromData(source.bytes, format) || image.isNull()) {
        PrefixLogger(QStringLiteral("[Logo] "))
            .e(QStringLiteral("Cannot get logo: ")
               + (source.kind == Logo::Kind::Svg ? QStringLiteral("the SVG document cannot be drawn")
                                                 : QStringLiteral("the image cannot be read")));
        return {};
    }
    // A 200 x 100 image at height 42 becomes 84 x 42.
    return image.scaledToHeight(height, Qt::SmoothTransformation);
}

QImage LogoImageProvider::requestImage(const QString&, QSize* size, const QSize& requestedSize)
{
    // A request without a height falls back to the placeholder's, 42.
    const int height = requestedSize.height() > 0 ? requestedSize.height() : Logo::kPlaceholderHeight;
    const QImage image = render(m_logo(), height);
    if (size)
        *size = image.size();
    return image;
}
