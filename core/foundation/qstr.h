#pragma once
// Message formatting: qstr(format, args...) fills "%1", "%2", ... with toArg(arg) in order,
// all in one pass. Subsystems that own a record type add their toArg
// overload next to the type (found by argument-dependent lookup).

#include <QByteArray>
#include <QChar>
#include <QHostAddress>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_set>

QString toArg(const QString& value);
QString toArg(const QByteArray& value);
QString toArg(const std::string& value);
QString toArg(std::string_view value);
QString toArg(QLatin1String value);
QString toArg(char value);
QString toArg(QChar value);
QString toArg(bool value);
QString toArg(signed char value);
QString toArg(short value);
QString toArg(int value);
QString toArg(long value);
QString toArg(long long value);
QString toArg(unsigned char value);
QString toArg(unsigned short value);
QString toArg(unsigned int value);
QString toArg(unsigned long value);
QString toArg(unsigned long long value);
QString toArg(const std::atomic<int>& value);
QString toArg(double value);
QString toArg(std::chrono::milliseconds value);
QString toArg(std::chrono::seconds value);
QString toArg(const QList<QString>& value);
QString toArg(const QList<unsigned int>& value);
QString toArg(const std::unordered_set<unsigned int>& value);
QString toArg(const QList<QList<QString>>& value);
QString toArg(const QList<QVariant>& value);
QString toArg(const QVariant& value);
QString toArg(const QVariantMap& value);
QString toArg(const QUrl& value);
QString toArg(const QHostAddress& value);

// C strings. A template so that a fixed-size buffer (below) never decays to a pointer and
// is read past its end: only the exact pointer types match here.
namespace hx_detail {
QString fromCString(const char* value);
}
template <typename P,
          std::enable_if_t<std::is_same_v<P, const char*> || std::is_same_v<P, char*>, int> = 0>
QString toArg(const P& value)
{
    return hx_detail::fromCString(value);
}

// Fixed-size character buffer (string literals, the 256-byte buffer of system error texts):
// the bytes up to the first NUL, at most N, as UTF-8.
template <std::size_t N>
QString toArg(const char (&buffer)[N])
{
    std::size_t len = 0;
    while (len < N && buffer[len] != '\0')
        ++len;
    return QString::fromUtf8(buffer, static_cast<qsizetype>(len));
}

template <std::size_t N>
QString toArg(char (&buffer)[N])
{
    return toArg(static_cast<const char(&)[N]>(buffer));
}

// Fixed-size UTF-16 array: the units up to the first NUL, at most N.
template <std::size_t N>
QString toArg(const char16_t (&units)[N])
{
    std::size_t len = 0;
    while (len < N && units[len] != u'\0')
        ++len;
    return QString::fromUtf16(units, static_cast<qsizetype>(len));
}

// Enumerations without an overload of their own: the decimal number of the underlying value.
// Widened first, so an enumeration over char still gives its number.
template <typename E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
QString toArg(E value)
{
    using U = std::underlying_type_t<E>;
    if constexpr (std::is_signed_v<U>)
        return toArg(static_cast<long long>(value));
    else
        return toArg(static_cast<unsigned long long>(value));
}

// Lists of the program's own types: items joined with ", ".
template <typename T>
QString toArg(const QList<T>& items)
{
    QStringList parts;
    parts.reserve(items.size());
    for (const auto& item : items)
        parts.append(toArg(item));
    return parts.join(QStringLiteral(", "));
}

namespace hx_detail {
inline QString formatText(const QString& format) { return format; }
inline QString formatText(const char* format) { return fromCString(format); }
inline QString formatText(char* format) { return fromCString(format); }
inline QString formatText(const std::string& format) { return QString::fromStdString(format); }
inline QString formatText(std::string_view format)
{
    return QString::fromUtf8(format.data(), static_cast<qsizetype>(format.size()));
}
template <std::size_t N>
QString formatText(const char (&format)[N])
{
    return toArg(format);
}
template <std::size_t N>
QString formatText(const char16_t (&format)[N])
{
    return toArg(format);
}
} // namespace hx_detail

template <typename Format>
QString qstr(const Format& format)
{
    return hx_detail::formatText(format);
}

template <typename Format, typename Arg>
QString qstr(const Format& format, const Arg& arg)
{
    return hx_detail::formatText(format).arg(toArg(arg));
}

// Several arguments are filled in one pass: a marker inside an argument (a peer's subject that
// holds "%1", say) stays as it came and never takes a later argument.
template <typename Format, typename First, typename... Rest>
QString qstr(const Format& format, const First& first, const Rest&... rest)
{
    return hx_detail::formatText(format).arg(toArg(first), toArg(rest)...);
}

// Demangled type name for log lines; the raw mangled name when demangling fails.
QString getClassNameImpl(const std::type_info& type);

template <typename T>
QString getClassName(const T* object)
{
    return getClassNameImpl(typeid(*object));
}
