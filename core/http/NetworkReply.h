#pragma once
// The record with which every HTTP exchange ends, whether it succeeded or not. A value type,
// copied member by member; it crosses threads in queued signals.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QNetworkCookie>
#include <QNetworkRequest>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>

class QIODevice;

struct NetworkReply {
    qint32 status = 200;    // HTTP status of the last try, or the network error negated
    qint32 error = 0;       // QNetworkReply::NetworkError of the last try
    QString location;       // the Location header
    qint64 contentLength = 0;
    QDateTime lastModified;
    qint64 elapsedMs = -1;  // from the creation of the exchange to its end, all tries
    std::shared_ptr<QIODevice> sink; // received the body of successful replies
    QByteArray body;        // the body bytes not written to a sink
    QVariant json;          // the body parsed as JSON (maps, lists, scalars); null when not parsed
    QString errorString;    // empty when the exchange succeeded
    QString errorDetail;    // the detail text of a JSON error body, or set by the exchange
    QNetworkRequest request; // as first sent, with the transport's headers
    QUrl url;               // of the last reply, after redirects
    QSslCertificate peerCertificate;
    QList<QPair<QByteArray, QByteArray>> rawHeaders; // in the order received
    QList<QNetworkCookie> cookies;
    qint32 retries = 0;

    // The record of a request that was never sent: cancelled (status -5) with `why` as its
    // error text, so it can never pass for an empty success.
    static NetworkReply notSent(const QNetworkRequest& request, const QString& why);

    // errorString, then ": " and errorDetail when there is a detail.
    QString errorMessage() const;
    // Seconds to wait before asking again, from "Retry-After": 60 when absent or not a
    // number, the value from 1 to 600, else 600.
    int retryAfter() const;
    // The value of the first reply header of that name, ignoring case; empty when none.
    QByteArray replyHeader(const QByteArray& name) const;
    // The text under "details" of `json` taken as a map.
    QString jsonDetails() const;
    bool hasJsonDetails() const;
};

Q_DECLARE_METATYPE(NetworkReply)
