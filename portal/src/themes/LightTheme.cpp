/*
 * Derives the main-colour fields of the theme and the button overlay, with white or black as
 * contrast chosen by luminance.
 */
#include "portal/src/themes/LightTheme.h"

#include <cmath>

namespace {

// Undoes the sRGB gamma of a channel in 0 to 1, since the luminance weights apply to linear light.
double linear(double channel)
{
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

bool LightTheme::isDark(const QColor& colour)
{
    const double luminance = 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF())
                             + 0.0722 * linear(colour.blueF());
    // Holds up to a luminance of about 0.337. #0465DA has about 0.144, which gives 0.038, so it is
    // dark.
    return (luminance + 0.05) * (luminance + 0.05) <= 0.15;
}

PortalTheme LightTheme::theme() const
{
    PortalTheme t;
    t.primary = m_primary;
    t.seed = m_primary;
    t.onPrimary = isDark(m_primary) ? QColor(Qt::white) : QColor(Qt::black);
    t.buttonBackground = m_primary;
    t.buttonForeground = t.onPrimary;
    t.tabSelectedLabel = m_primary;
    t.progressIndicator = m_primary;
    return t;
}

std::optional<QColor> PortalTheme::buttonOverlay(bool pressed, bool hovered, bool focused) const
{
    // The order decides: pressed wins, and hovered with focused must be tested before either
    // alone.
    double opacity = 0;
    if (pressed)
        opacity = 0.2;
    else if (hovered && focused)
        opacity = 0.16;
    else if (focused)
        opacity = 0.12;
    else if (hovered)
        opacity = 0.08;
    else
        return std::nullopt;
    QColor overlay = onPrimary;
    overlay.setAlphaF(float(opacity));
    return overlay;
}
