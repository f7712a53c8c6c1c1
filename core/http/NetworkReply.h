#pragma once
// The record with which every HTTP exchange ends, whether it succeeded or not. A value type,
// copied member by member.

#include <QByteArray>
#include <QString>
#include <QVariant>

struct NetworkReply {
    qint32 status = 200;    // HTTP status of the last try, or the network error negated
    QVariant json;        // the body parsed as JSON (maps, lists, scalars); null when not parsed
    QString errorString;  // empty when the exchange succeeded
    QString errorDetail;  // the detail text of a JSON error body, or set by the exchange
    QByteArray body;      // the reply's body as received

    // errorString, then ": " and errorDetail when there is a detail.
    QString errorMessage() const;
};
