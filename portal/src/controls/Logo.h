#pragma once
// What the top bar's logo shows for the branding settings: the built-in logo, the policy's
// logo (inline Base64 or the "logo_image" file) as a raster image or an SVG document, a
// loading placeholder, or nothing when the logo cannot be read. The screen draws the result
// scaled to the given height.

#include "portal/src/themes/UiSettingsModel.h"

#include <QByteArray>
#include <QString>

#include <optional>

class Logo {
public:
    enum class Kind { Placeholder, Raster, Svg, Nothing };

    struct Source {
        Kind kind = Kind::Nothing;
        QByteArray bytes;   // the image or document; empty for the built-in asset
        QString asset;      // the built-in asset, when that is what is shown
    };

    static inline const QString kBuiltInAsset = QStringLiteral("assets/images/logo.svg");
    static constexpr int kPlaceholderWidth = 137;
    static constexpr int kPlaceholderHeight = 42;

    Logo(std::optional<UiSettingsModel> settings, int height, QString asset = kBuiltInAsset);

    // Reads the logo file when the settings name one; an error is logged as "[Logo] Cannot get logo: ...".
    Source resolve() const;
    int height() const { return m_height; }

private:
    Source fromBytes(const QByteArray& bytes, bool svgByName) const;

    UiSettingsModel m_settings;
    int m_height;
    QString m_asset;
};
