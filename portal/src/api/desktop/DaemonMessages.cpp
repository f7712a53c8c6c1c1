/*
 * Decodes several daemon messages from JSON objects. Where a key is read with a fallback, its
 * absence yields 0, an empty text or an empty object instead of an error. Fields that carry JSON
 * inside a string go through parseObjectText for a second parse.
 */
#include "portal/src/api/desktop/DaemonMessages.h"

#include "portal/src/api/desktop/JsonFields.h"

#include <QJsonDocument>
#include <QJsonParseError>

using namespace JsonFields;

namespace {

// Accepts only a JSON object: {"a":1} gives a map with one entry, [1] parses but throws
// MessageFormatError, and a lone { throws with the parser's reason. The key serves only to name
// the field in the error.
QVariantMap parseObjectText(const QString& text, QStringView key)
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

} // namespace

UserNotificationMessage UserNotificationMessage::fromJson(const QJsonObject& json)
{
    // The braces fill the members by position, so their order must match the struct's declaration.
    // The message stays unparsed text here.
    return UserNotificationMessage{integer(json, u"messageId").value_or(0),
                                   text(json, u"jsonMessage").value_or(QString())};
}

GetUserNotificationsResponse GetUserNotificationsResponse::fromJson(const QJsonObject& json)
{
    GetUserNotificationsResponse response;
    response.notifications = records<UserNotificationMessage>(json, u"notifications", &UserNotificationMessage::fromJson);
    // A missing id becomes 0, so the notifications are still delivered to the caller.
    response.requestId = integer(json, u"requestId").value_or(0);
    return response;
}

ClientStatusResponse ClientStatusResponse::fromJson(const QJsonObject& json)
{
    ClientStatusResponse response;
    response.requestId = requiredInteger(json, u"requestId");
    response.clientStatus = parseObjectText(requiredText(json, u"clientStatusJson"), u"clientStatusJson");
    return response;
}

HttpGetResponse HttpGetResponse::fromJson(const QJsonObject& json)
{
    HttpGetResponse response;
    response.requestId = requiredInteger(json, u"requestId");
    response.error = text(json, u"error").value_or(QString());
    // A missing body is read as {} and gives an empty map, so an answer with only an error still
    // decodes.
    response.body = parseObjectText(text(json, u"body").value_or(QStringLiteral("{}")), u"body");
    return response;
}

StartTvSessionRequest StartTvSessionRequest::fromJson(const QJsonObject& json)
{
    return StartTvSessionRequest{text(json, u"url").value_or(QString())};
}
