#include "core/foundation/KDHertz.h"

#include "core/foundation/UnitText_p.h"

#include <QObject>

KDHertz::~KDHertz() = default;

QString KDHertz::toString() const
{
    static const QStringList units = {
        QObject::tr("Hz", "hertz"),      QObject::tr("kHz", "kilohertz"), QObject::tr("MHz", "megahertz"),
        QObject::tr("GHz", "gigahertz"), QObject::tr("THz", "terahertz"),
    };
    return HX::detail::scaledUnitText(m_hertz, 1000.0, units);
}

QDebug operator<<(QDebug debug, const KDHertz& value)
{
    return debug << "KDHertz(" << value.value() << ")";
}
