/*
 * Builds the record of an unsent request and reads derived values, such as the retry interval or
 * the error text, out of a finished record without changing it.
 */
#include "core/http/NetworkReply.h"

#include "core/foundation/Logger.h"

#include <QIODevice>
#include <QNetworkReply>

NetworkReply NetworkReply::notSent(const QNetworkRequest& request, const QString& why)
{
    NetworkReply reply;
    reply.request = request;
    reply.url = request.url();
    reply.error = QNetworkReply::OperationCanceledError;
    // A fresh record starts with status 200, so the status must be overwritten as well as the
    // error.
    reply.status = -int(QNetworkReply::OperationCanceledError);
    reply.errorString = why;
    return reply;
}

QString NetworkReply::errorMessage() const
{
    if (errorDetail.isEmpty())
        return errorString;
    return errorString + QStringLiteral(": ") + errorDetail;
}

int NetworkReply::retryAfter() const
{
    constexpr int kDefault = 60;
    constexpr int kMaximum = 600;
    bool ok = false;
    // An absent header or an HTTP date fails to parse and gives 60; "120" gives 120; "0" and "900"
    // both give 600.
    const int value = replyHeader("Retry-After").trimmed().toInt(&ok);
    if (!ok)
        return kDefault;
    if (value >= 1 && value <= kMaximum)
        return value;
    LOG_TRACE("Received an invalid retry after interval: %1 sec, defaulting to: %2 sec", value, kMaximum);
    return kMaximum;
}

QByteArray NetworkReply::replyHeader(const QByteArray& name) const
{
    for (const auto& header : rawHeaders) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return QByteArray();
}

QString NetworkReply::jsonDetails() const
{
    // A null or non-map value converts to an empty map, which yields an empty string.
    return json.toMap().value(QStringLiteral("details")).toString();
}

bool NetworkReply::hasJsonDetails() const
{
    return json.toMap().contains(QStringLiteral("details"));
}
