#include "model/RecordValues.h"

#include <QLatin1StringView>

namespace HX::RecordValues {

QVariant nullableText(const QString& text)
{
    return text.isNull() ? QVariant() : QVariant(text);
}

QVariant dateTimeText(const QDateTime& dateTime)
{
    // Qt::ISODate writes whole seconds: milliseconds are dropped, as the server expects.
    return QVariant(dateTime.isValid() ? dateTime.toUTC().toString(Qt::ISODate) : QString());
}

QVariant dateTimeTextOrEmpty(const QDateTime& dateTime)
{
    return QVariant(dateTime.isValid() ? dateTime.toUTC().toString(Qt::ISODate) : QStringLiteral(""));
}

QVariant nullableDateTimeText(const QDateTime& dateTime)
{
    return dateTime.isNull() ? QVariant() : dateTimeText(dateTime);
}

QVariant dateText(const QDate& date)
{
    return date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant();
}

bool holdsValue(const QVariantMap& map, const QString& key)
{
    const auto it = map.constFind(key);
    return it != map.cend() && !it.value().isNull();
}

quint8 ordinalOfWire(const IntEnumValue* table, std::size_t count, int wire)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (table[i].wire == wire)
            return quint8(i);
    }
    return quint8(count);
}

quint8 ordinalOfWire(const TextEnumValue* table, std::size_t count, const QString& wire)
{
    // Exact, case-sensitive: the null and the empty text match nothing.
    for (std::size_t i = 0; i < count; ++i) {
        if (wire == QLatin1StringView(table[i].wire))
            return quint8(i);
    }
    return quint8(count);
}

int wireOfOrdinal(const IntEnumValue* table, std::size_t count, quint8 ordinal)
{
    return ordinal < count ? table[ordinal].wire : 0;
}

QString wireOfOrdinal(const TextEnumValue* table, std::size_t count, quint8 ordinal)
{
    return ordinal < count ? QString::fromLatin1(table[ordinal].wire) : QString();
}

const char* textOfOrdinal(const IntEnumValue* table, std::size_t count, quint8 ordinal)
{
    return ordinal < count ? table[ordinal].text : nullptr;
}

const char* textOfOrdinal(const TextEnumValue* table, std::size_t count, quint8 ordinal)
{
    return ordinal < count ? table[ordinal].text : nullptr;
}

} // namespace HX::RecordValues
