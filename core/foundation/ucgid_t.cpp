#include "core/foundation/ucgid_t.h"

ucgid_t::operator QVariant() const
{
    if (id == 0)
        return QVariant();
    return QVariant(static_cast<qulonglong>(id));
}

ucgid_t::operator QJsonValue() const
{
    return QJsonValue(static_cast<double>(id));
}

ucgid_t ucgid_t::fromJsonValue(const QJsonValue& value)
{
    return ucgid_t(static_cast<quint64>(value.toInteger()));
}

QString toArg(const ucgid_t& value)
{
    return QString::number(value.id);
}

QTextStream& operator<<(QTextStream& stream, const ucgid_t& value)
{
    return stream << static_cast<qulonglong>(value.id);
}

QDebug operator<<(QDebug debug, const ucgid_t& value)
{
    return debug << static_cast<qulonglong>(value.id);
}

QDataStream& operator<<(QDataStream& stream, const ucgid_t& value)
{
    return stream << static_cast<qint64>(value.id);
}

QDataStream& operator>>(QDataStream& stream, ucgid_t& value)
{
    qint64 raw = 0;
    stream >> raw;
    value.id = static_cast<quint64>(raw);
    return stream;
}
