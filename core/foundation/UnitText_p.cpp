#include "core/foundation/UnitText_p.h"

#include <QLocale>

namespace HX::detail {

QString scaledUnitText(quint64 count, double step, const QStringList& units)
{
    static const QLocale locale = QLocale::system();
    double value = static_cast<double>(count);
    qsizetype unit = 0;
    while (value >= step && unit + 1 < units.size()) {
        value /= step;
        ++unit;
    }
    QString text = locale.toString(value, 'f', 1);
    if (text.endsWith(QLatin1Char('0')))
        text.chop(2);
    return text + QLatin1Char(' ') + units.at(unit);
}

} // namespace HX::detail
