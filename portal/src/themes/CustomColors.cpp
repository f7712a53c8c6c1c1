#include "portal/src/themes/CustomColors.h"

#include <cmath>

namespace {

QColor blend(const QColor& a, const QColor& b, double t)
{
    auto mix = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()), mix(a.alpha(), b.alpha()));
}

} // namespace

std::array<QColor, 13> CustomColors::all() const
{
    return {warningBackground, warning,  warningBorder,   tooltipBackground, alert,     success,          successBackground,
            errorBackground,   icon,     rowShade,        lightBorderGrey,   lightGrey, shimmerHighlight};
}

CustomColors CustomColors::lerp(const std::optional<CustomColors>& other, double t) const
{
    if (!other)
        return *this;
    CustomColors out;
    QColor* fields[] = {&out.warningBackground, &out.warning,  &out.warningBorder,   &out.tooltipBackground,
                        &out.alert,             &out.success,  &out.successBackground, &out.errorBackground,
                        &out.icon,              &out.rowShade, &out.lightBorderGrey, &out.lightGrey,
                        &out.shimmerHighlight};
    const auto mine = all();
    const auto theirs = other->all();
    for (size_t i = 0; i < mine.size(); ++i)
        *fields[i] = blend(mine[i], theirs[i], t);
    return out;
}
