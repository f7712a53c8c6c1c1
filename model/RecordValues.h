#pragma once
// The storage forms of record values and the enum table lookups that the generated record
// classes share, so that each generated accessor stays one line.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstddef>

namespace HX::RecordValues {

// A null text as an invalid QVariant (the JSON null), any other text (the empty one too) as text.
QVariant nullableText(const QString& text);
// UTC ISO 8601 with seconds and "Z"; a null or invalid date-time gives a null text.
QVariant dateTimeText(const QDateTime& dateTime);
// As dateTimeText, but a null or invalid date-time gives an empty (non-null) text.
QVariant dateTimeTextOrEmpty(const QDateTime& dateTime);
// A null date-time as an invalid QVariant, otherwise as dateTimeText.
QVariant nullableDateTimeText(const QDateTime& dateTime);
// An invalid date as an invalid QVariant, otherwise "yyyy-MM-dd".
QVariant dateText(const QDate& date);
// The key is present and its value is neither invalid nor null (a JSON null included).
bool holdsValue(const QVariantMap& map, const QString& key);

struct IntEnumValue {
    const char* text;
    int wire;
};

struct TextEnumValue {
    const char* text;
    const char* wire;
};

// The ordinal whose wire value equals the given one; `count` (the sentinel) when none does.
quint8 ordinalOfWire(const IntEnumValue* table, std::size_t count, int wire);
quint8 ordinalOfWire(const TextEnumValue* table, std::size_t count, const QString& wire);
// The wire value of an ordinal; 0 or a null text for the sentinel and beyond.
int wireOfOrdinal(const IntEnumValue* table, std::size_t count, quint8 ordinal);
QString wireOfOrdinal(const TextEnumValue* table, std::size_t count, quint8 ordinal);
// The display text of an ordinal; a null pointer for the sentinel and beyond.
const char* textOfOrdinal(const IntEnumValue* table, std::size_t count, quint8 ordinal);
const char* textOfOrdinal(const TextEnumValue* table, std::size_t count, quint8 ordinal);

} // namespace HX::RecordValues
