#pragma once
// Typed reads of one key of a JSON object from the portal link, and the writes back.
// Absent means the key is missing or null. A present value of the wrong JSON type, or a
// required key that is absent, throws MessageFormatError, so no partial record is built.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <stdexcept>

class MessageFormatError : public std::runtime_error {
public:
    explicit MessageFormatError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

namespace JsonFields {

bool isAbsent(const QJsonObject& object, QStringView key);

std::optional<QString> text(const QJsonObject& object, QStringView key);
QString requiredText(const QJsonObject& object, QStringView key);
// An integer: a JSON number with an integral value.
std::optional<qint64> integer(const QJsonObject& object, QStringView key);
qint64 requiredInteger(const QJsonObject& object, QStringView key);
// A number; an integer is widened.
std::optional<double> number(const QJsonObject& object, QStringView key);
std::optional<bool> flag(const QJsonObject& object, QStringView key);
std::optional<QJsonObject> object(const QJsonObject& object, QStringView key);
// A list whose every element must be an object; empty when absent.
QList<QJsonObject> objectList(const QJsonObject& object, QStringView key);
// The schema's 64-bit form: a decimal text (or, leniently, a JSON integer). An invalid text throws.
std::optional<qint64> int64Text(const QJsonObject& object, QStringView key);
// A text holding JSON that must be an object (the link nests some answers as text); throws
// MessageFormatError naming the key otherwise.
QVariantMap objectText(const QString& text, QStringView key);
// Parses a decimal text as a 64-bit integer; nothing when it is not one.
std::optional<qint64> parseInt64(const QString& text);

template <typename T, typename Read>
QList<T> records(const QJsonObject& source, QStringView key, Read read)
{
    QList<T> out;
    for (const QJsonObject& item : objectList(source, key))
        out.append(read(item));
    return out;
}

template <typename T>
QJsonValue orNull(const std::optional<T>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

template <typename T>
QJsonArray toArray(const QList<T>& items)
{
    QJsonArray out;
    for (const T& item : items)
        out.append(item.toJson());
    return out;
}

} // namespace JsonFields
