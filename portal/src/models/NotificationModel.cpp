/*
 * Parses the JSON text of a notification into a model and formats a model as one line of text. Any
 * unreadable part throws NotificationFormatError, so no partly filled model is returned.
 */
#include "portal/src/models/NotificationModel.h"

#include "core/foundation/ProcessFlags.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Missing and null both give an empty text, so no text key is mandatory; a number or object
// throws.
QString textOf(const QJsonObject& json, const char* key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return QString();
    if (!value.isString())
        throw NotificationFormatError(QStringLiteral("\"%1\" is no text").arg(QLatin1String(key)));
    return value.toString().trimmed();
}

} // namespace

NotificationModel NotificationModel::fromJsonText(const QString& text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Valid JSON whose top level is an array is refused as well.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw NotificationFormatError(QStringLiteral("the message is no JSON object"));
    const QJsonObject json = document.object();
    NotificationModel model;
    model.title = textOf(json, "title");
    model.body = textOf(json, "body");
    model.author = textOf(json, "author");
    model.url = textOf(json, "url");
    model.urlLabel = textOf(json, "url_label");
    const QJsonValue expires = json.value(QLatin1String("expires_at"));
    if (expires.isUndefined() || expires.isNull()) {
        model.expiresAt = QDateTime::fromMSecsSinceEpoch(currentTimeMs()).toLocalTime();
    } else {
        // A value that is not a string becomes an invalid date, so a numeric timestamp is refused
        // by the same check as a malformed text.
        QDateTime date = expires.isString() ? QDateTime::fromString(expires.toString(), Qt::ISODateWithMs) : QDateTime();
        if (!date.isValid())
            throw NotificationFormatError(QStringLiteral("\"expires_at\" is no date-time"));
        model.expiresAt = date.toLocalTime();
    }
    return model;
}

QString NotificationModel::toString() const
{
    // The multi-argument arg replaces all markers in one pass, so a title containing "%2" is not
    // mistaken for a marker.
    return QStringLiteral("NotificationModel(title: %1, body: %2, author: %3, url: %4, urlLabel: %5, expiresAt: %6)")
        .arg(title, body, author, url, urlLabel, expiresAt.toString(Qt::ISODateWithMs));
}
