#pragma once
// The portal's theme, made from the branding's main colour: the colour scheme with its fixed
// colours, the contrast colour on the main colour, the controls' shapes and colours, the type
// sizes and the further fixed colours. Handed to the screens as values.

#include "portal/src/themes/CustomColors.h"

#include <QColor>
#include <QString>

#include <optional>

struct PortalTheme {
    // Colour scheme.
    QColor primary;
    QColor seed;
    QColor onPrimary;   // the contrast colour
    QColor secondary{QColor::fromRgba(0xFF858585)};
    QColor error{QColor::fromRgba(0xFFD9072B)};
    QColor tertiary{QColor::fromRgba(0xFFE2DDDD)};
    QColor surface{QColor::fromRgba(0xFFFAFAFA)};
    QColor surfaceContainerHigh{QColor::fromRgba(0xFFFAFAFA)};
    bool surfaceTint = false;

    // Raised buttons.
    QColor buttonBackground;
    QColor buttonDisabledBackground{QColor::fromRgba(0xFFE2DDDD)};
    QColor buttonForeground;
    QColor buttonDisabledForeground{QColor::fromRgba(0xFF858585)};
    int buttonRadius = 8;
    int buttonElevation = 0;

    QColor tabSelectedLabel;
    QColor tabLabel{Qt::black};
    QColor progressIndicator;
    QColor floatingButtonBackground{QColor::fromRgba(0xFF858585)};
    int floatingButtonRadius = 50;

    QColor pageBackground{QColor::fromRgba(0xFFFAFAFA)};
    QColor titleBarBackground{QColor::fromRgba(0xFFFAFAFA)};
    QColor titleBarForeground{Qt::black};
    int titleBarElevation = 0;
    QColor bottomSheetBackground{QColor::fromRgba(0xFFFAFAFA)};
    int bottomSheetRadius = 0;
    int dialogRadius = 8;

    QString fontFamily = QStringLiteral("IBMPlexSans");
    int titleLarge = 18;
    int titleMedium = 16;
    int bodyLarge = 16;
    int bodyMedium = 14;
    int bodySmall = 12;
    int labelLarge = 16;

    CustomColors customColors;

    // The raised button's overlay in the contrast colour for its state; none when idle.
    std::optional<QColor> buttonOverlay(bool pressed, bool hovered, bool focused) const;
};

class LightTheme {
public:
    explicit LightTheme(QColor primaryColor) : m_primary(primaryColor) {}
    PortalTheme theme() const;

    // Whether the main colour counts as dark (so white reads on it): the relative luminance
    // test of the toolkit's brightness estimate.
    static bool isDark(const QColor& colour);

private:
    QColor m_primary;
};
