#pragma once
// The 64-bit identifier of a server object; 0 means no object. Many identifiers are two
// 32-bit halves whose meaning belongs to the caller (low half first).

#include <QDataStream>
#include <QDebug>
#include <QJsonValue>
#include <QMetaType>
#include <QString>
#include <QTextStream>
#include <QVariant>

#include <compare>
#include <cstddef>
#include <functional>

struct ucgid_t {
    quint64 id = 0;

    constexpr ucgid_t() = default;
    constexpr ucgid_t(quint64 value) : id(value) {}

    // Explicit: an implicit number conversion would make `id == 0` ambiguous.
    constexpr explicit operator quint64() const { return id; }
    constexpr bool isNull() const { return id == 0; }

    static constexpr ucgid_t from_2_uint32(quint32 low, quint32 high)
    {
        return ucgid_t((static_cast<quint64>(high) << 32) | low);
    }
    void to_2_uint32(quint32& low, quint32& high) const
    {
        low = static_cast<quint32>(id & 0xffffffffu);
        high = static_cast<quint32>(id >> 32);
    }

    // An invalid QVariant for 0, otherwise the identifier as qulonglong. Write
    // `QVariant v = id;` (direct initialisation QVariant(id) is ambiguous with QJsonValue).
    operator QVariant() const;
    QVariant toVariant() const { return *this; }
    // A JSON number (a double: identifiers above 2^53 lose precision).
    operator QJsonValue() const;
    QJsonValue toJsonValue() const { return *this; }
    // The value's toInteger(): 0 when it is no whole number.
    static ucgid_t fromJsonValue(const QJsonValue& value);

    friend constexpr bool operator==(ucgid_t a, ucgid_t b) { return a.id == b.id; }
    friend constexpr auto operator<=>(ucgid_t a, ucgid_t b) { return a.id <=> b.id; }
};

Q_DECLARE_METATYPE(ucgid_t)

QString toArg(const ucgid_t& value);
QTextStream& operator<<(QTextStream& stream, const ucgid_t& value);
QDebug operator<<(QDebug debug, const ucgid_t& value);
// A signed 64-bit integer in the stream's byte order.
QDataStream& operator<<(QDataStream& stream, const ucgid_t& value);
QDataStream& operator>>(QDataStream& stream, ucgid_t& value);

inline size_t qHash(const ucgid_t& value, size_t seed = 0) noexcept
{
    return ::qHash(value.id, seed);
}

template <>
struct std::hash<ucgid_t> {
    size_t operator()(const ucgid_t& value) const noexcept { return std::hash<quint64>()(value.id); }
};
