/*
 * Decides from the branding settings which form of the logo to show. resolve prefers the inline
 * image, then the logo file, and takes the built-in asset only when both settings are empty;
 * fromBytes sorts the loaded bytes into raster or SVG. A failure is logged and yields
 * Kind::Nothing, with no fallback to the built-in logo.
 */
#include "portal/src/controls/Logo.h"

#include "portal/src/services/UiSettingsReader.h"
#include "portal/src/utils/PrefixLogger.h"

#include <QFile>
#include <QImage>
#include <QXmlStreamReader>

namespace {

bool isSvgDocument(const QByteArray& bytes)
{
    // Only the root element is read, so a document that is malformed further down still passes
    // here and fails when it is drawn.
    QXmlStreamReader reader(bytes);
    return reader.readNextStartElement() && reader.name() == QLatin1String("svg");
}

void cannotGetLogo(const QString& error)
{
    PrefixLogger(QStringLiteral("[Logo] ")).e(QStringLiteral("Cannot get logo: ") + error);
}

} // namespace

Logo::Logo(std::optional<UiSettingsModel> settings, int height, QString asset)
    : m_settings(settings.value_or(defaultUiSettingsData())), m_height(height), m_asset(std::move(asset))
{
}

Logo::Source Logo::fromBytes(const QByteArray& bytes, bool svgByName) const
{
    // A file named .svg is not tried as a raster image; other bytes are, and count as SVG only
    // after that fails.
    if (!svgByName) {
        QImage image;
        if (image.loadFromData(bytes))
            return Source{Kind::Raster, bytes, {}};
    }
    if (!isSvgDocument(bytes)) {
        cannotGetLogo(QStringLiteral("the logo is neither a raster image nor an SVG document"));
        return Source{};
    }
    return Source{Kind::Svg, bytes, {}};
}

Logo::Source Logo::resolve() const
{
    if (!m_settings.logoImage.isEmpty()) {
        // This test has to come before decoding: the colon is not a Base64 character, so the text
        // would be logged as an error instead of showing the placeholder.
        if (m_settings.logoImage.startsWith(QLatin1String("path:")))
            return Source{Kind::Placeholder, {}, {}};
        // The abort option makes a stray character an error; by default Qt skips it and returns
        // bytes that may be garbage.
        const auto decoded = QByteArray::fromBase64Encoding(m_settings.logoImage.toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            cannotGetLogo(QStringLiteral("the logo image is not Base64"));
            return Source{};
        }
        return fromBytes(*decoded, false);
    }
    // The bytes stay empty here; the asset name alone tells the screen what to draw.
    if (m_settings.logoFileName.isEmpty())
        return Source{Kind::Svg, {}, m_asset};
    QFile file(UiSettingsReader::getLogoFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        cannotGetLogo(file.errorString());
        return Source{};
    }
    // The file name only tells the kind; the bytes always come from "logo_image".
    return fromBytes(file.readAll(), m_settings.logoFileName.toLower().endsWith(QLatin1String(".svg")));
}
