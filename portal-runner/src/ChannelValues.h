#pragma once
// Reading the arguments of channel calls as the standard method codec hands them over.

#include <QMetaType>
#include <QVariant>
#include <QVariantMap>

#include <limits>
#include <optional>

namespace ChannelValues {

// A map with text keys; none for anything else (a list, a number, null).
inline std::optional<QVariantMap> textKeyedMap(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QVariantMap:
        return value.toMap();
    case QMetaType::QVariantHash: {
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    default:
        return std::nullopt;
    }
}

// An integer of the codec (not a real number, a text or a Boolean).
inline std::optional<qint64> integer(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort: {
        const quint64 unsignedValue = value.toULongLong();
        if (unsignedValue > quint64(std::numeric_limits<qint64>::max()))
            return std::numeric_limits<qint64>::max();
        return qint64(unsignedValue);
    }
    default:
        return std::nullopt;
    }
}

inline std::optional<QString> text(const QVariant& value)
{
    if (value.metaType().id() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace ChannelValues
