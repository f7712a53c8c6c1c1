#include "core/foundation/KDByteSize.h"

#include "core/foundation/UnitText_p.h"

#include <QObject>

KDByteSize::~KDByteSize() = default;

QString KDByteSize::toString() const
{
    static const QStringList units = {
        QObject::tr("B", "bytes"),     QObject::tr("kB", "kilobytes"), QObject::tr("MB", "megabytes"),
        QObject::tr("GB", "gigabytes"), QObject::tr("TB", "terabytes"),
    };
    return HX::detail::scaledUnitText(m_bytes, 1024.0, units);
}

QDebug operator<<(QDebug debug, const KDByteSize& value)
{
    return debug << "KDByteSize(" << value.size() << ")";
}
