#include "core/foundation/qstr.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace {
template <typename N>
QString number(N value)
{
    return QStringLiteral("%1").arg(value);
}
} // namespace

QString toArg(const QString& value) { return value; }
QString toArg(const QByteArray& value) { return QString::fromUtf8(value); }
QString toArg(const std::string& value) { return QString::fromStdString(value); }
QString toArg(std::string_view value)
{
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}
QString toArg(QLatin1String value) { return QString(value); }
QString toArg(char value) { return QString(QChar::fromLatin1(value)); }
QString toArg(QChar value) { return QString(value); }
QString toArg(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }
QString toArg(signed char value) { return number(static_cast<int>(value)); }
QString toArg(short value) { return number(value); }
QString toArg(int value) { return number(value); }
QString toArg(long value) { return number(value); }
QString toArg(long long value) { return number(value); }
QString toArg(unsigned char value) { return number(static_cast<unsigned>(value)); }
QString toArg(unsigned short value) { return number(value); }
QString toArg(unsigned int value) { return number(value); }
QString toArg(unsigned long value) { return number(value); }
QString toArg(unsigned long long value) { return number(value); }
QString toArg(const std::atomic<int>& value) { return number(value.load()); }
QString toArg(double value) { return QStringLiteral("%1").arg(value, 0, 'g', -1); }
QString toArg(std::chrono::milliseconds value)
{
    return number(static_cast<long long>(value.count())) + QStringLiteral("ms");
}
QString toArg(std::chrono::seconds value)
{
    return number(static_cast<long long>(value.count())) + QStringLiteral("s");
}
QString toArg(const QList<QString>& value) { return value.join(QStringLiteral(", ")); }
QString toArg(const QList<unsigned int>& value)
{
    QStringList parts;
    for (unsigned v : value)
        parts.append(number(v));
    return parts.join(QStringLiteral(", "));
}
QString toArg(const std::unordered_set<unsigned int>& value)
{
    QStringList parts;
    for (unsigned v : value)
        parts.append(number(v));
    return parts.join(QStringLiteral(", "));
}
QString toArg(const QList<QList<QString>>& value)
{
    QStringList parts;
    for (const auto& inner : value)
        parts.append(inner.join(QStringLiteral(", ")));
    return parts.join(QStringLiteral(", "));
}
QString toArg(const QList<QVariant>& value)
{
    QStringList parts;
    for (const auto& v : value)
        parts.append(toArg(v));
    return parts.join(QStringLiteral(", "));
}
QString toArg(const QVariant& value)
{
    if (value.canConvert<QVariantMap>())
        return toArg(value.toMap());
    if (value.typeId() == QMetaType::QString || !value.canConvert<QVariantList>())
        return value.toString();
    return toArg(value.toList());
}
QString toArg(const QVariantMap& value)
{
    QStringList entries;
    for (auto it = value.constBegin(); it != value.constEnd(); ++it)
        entries.append(QStringLiteral("[%1]: %2").arg(it.key(), toArg(it.value())));
    return QStringLiteral("{") + entries.join(QStringLiteral(",\n ")) + QStringLiteral("}");
}
QString toArg(const QUrl& value) { return value.toString(); }
QString toArg(const QHostAddress& value) { return value.toString(); }

namespace hx_detail {
QString fromCString(const char* value) { return value ? QString::fromUtf8(value) : QString(); }
} // namespace hx_detail

QString getClassNameImpl(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    if (status == 0 && demangled)
        return QString::fromUtf8(demangled.get());
    return QString::fromUtf8(type.name());
}
