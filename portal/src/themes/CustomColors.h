#pragma once
// The theme's further fixed colours, used by role.

#include <QColor>

#include <array>
#include <optional>

struct CustomColors {
    QColor warningBackground{QColor::fromRgba(0xFFFEFBE8)};
    QColor warning{QColor::fromRgba(0xFFEFAF41)};
    QColor warningBorder{QColor::fromRgba(0xFFFBE59A)};
    QColor tooltipBackground{QColor::fromRgba(0xFF383838)};
    QColor alert{QColor::fromRgba(0xFFD9072B)};
    QColor success{QColor::fromRgba(0xFF7ED321)};
    QColor successBackground{QColor::fromRgba(0xFFEDFADF)};
    QColor errorBackground{QColor::fromRgba(0xFFFEE1E6)};
    QColor icon{QColor::fromRgba(0xFF1F1F1F)};
    QColor rowShade{QColor::fromRgba(0xFFF6F6F6)};
    QColor lightBorderGrey{QColor::fromRgba(0xFFC3C3C3)};
    QColor lightGrey{QColor::fromRgba(0xFFF1F1F1)};
    QColor shimmerHighlight{QColor::fromRgba(0xFFECECEC)};

    // In the table's order.
    std::array<QColor, 13> all() const;
    // Colour by colour at t (0 this set, 1 the other); without another set, this one.
    CustomColors lerp(const std::optional<CustomColors>& other, double t) const;
};
