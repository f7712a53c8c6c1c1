#include "portal/src/api/desktop/JsonFields.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QVariant>

#include <cmath>
#include <limits>

namespace JsonFields {

namespace {

[[noreturn]] void wrongType(QStringView key, const char* expected, const QJsonValue& value)
{
    static const char* const names[] = {"null", "a flag", "a number", "a text", "a list", "an object"};
    const int kind = int(value.type());
    const char* actual = kind >= 0 && kind < 6 ? names[kind] : "undefined";
    throw MessageFormatError(QStringLiteral("expected the key \"%1\" to be %2, got %3")
                                 .arg(key.toString(), QLatin1String(expected), QLatin1String(actual)));
}

[[noreturn]] void missing(QStringView key)
{
    throw MessageFormatError(QStringLiteral("the required key \"%1\" is missing").arg(key.toString()));
}

std::optional<QJsonValue> present(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

// A number with an integral value. Qt keeps integers that fit 64 bits exact (as LongLong).
std::optional<qint64> asInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number || number < -9223372036854775808.0
        || number >= 9223372036854775808.0)
        return std::nullopt;
    return qint64(number);
}

} // namespace

bool isAbsent(const QJsonObject& object, QStringView key)
{
    return !present(object, key);
}

std::optional<QString> text(const QJsonObject& object, QStringView key)
{
    const auto value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isString())
        wrongType(key, "a text", *value);
    return value->toString();
}

QString requiredText(const QJsonObject& object, QStringView key)
{
    auto value = text(object, key);
    if (!value)
        missing(key);
    return *value;
}

std::optional<qint64> integer(const QJsonObject& object, QStringView key)
{
    const auto value = present(object, key);
    if (!value)
        return std::nullopt;
    const auto result = asInteger(*value);
    if (!result)
        wrongType(key, "an integer", *value);
    return result;
}

qint64 requiredInteger(const QJsonObject& object, QStringView key)
{
    auto value = integer(object, key);
    if (!value)
        missing(key);
    return *value;
}

std::optional<double> number(const QJsonObject& object, QStringView key)
{
    const auto value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isDouble())
        wrongType(key, "a number", *value);
    return value->toDouble();
}

std::optional<bool> flag(const QJsonObject& object, QStringView key)
{
    const auto value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isBool())
        wrongType(key, "a flag", *value);
    return value->toBool();
}

std::optional<QJsonObject> object(const QJsonObject& source, QStringView key)
{
    const auto value = present(source, key);
    if (!value)
        return std::nullopt;
    if (!value->isObject())
        wrongType(key, "an object", *value);
    return value->toObject();
}

QList<QJsonObject> objectList(const QJsonObject& source, QStringView key)
{
    const auto value = present(source, key);
    if (!value)
        return {};
    if (!value->isArray())
        wrongType(key, "a list", *value);
    QList<QJsonObject> out;
    for (const QJsonValue& item : value->toArray()) {
        if (!item.isObject())
            wrongType(key, "a list of objects", item);
        out.append(item.toObject());
    }
    return out;
}

QVariantMap objectText(const QString& text, QStringView key)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw MessageFormatError(QStringLiteral("the key \"%1\" holds no JSON text: %2")
                                     .arg(key.toString(), error.errorString()));
    if (!document.isObject())
        throw MessageFormatError(QStringLiteral("the key \"%1\" holds JSON that is not an object").arg(key.toString()));
    return document.object().toVariantMap();
}

std::optional<qint64> parseInt64(const QString& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok || text.trimmed() != text)
        return std::nullopt;
    return value;
}

std::optional<qint64> int64Text(const QJsonObject& object, QStringView key)
{
    const auto value = present(object, key);
    if (!value)
        return std::nullopt;
    if (value->isDouble()) {
        const auto result = asInteger(*value);
        if (!result)
            wrongType(key, "an integer", *value);
        return result;
    }
    if (!value->isString())
        wrongType(key, "a decimal text", *value);
    const auto parsed = parseInt64(value->toString());
    if (!parsed)
        throw MessageFormatError(QStringLiteral("the key \"%1\" holds \"%2\", not a 64-bit integer")
                                     .arg(key.toString(), value->toString()));
    return parsed;
}

} // namespace JsonFields
