#pragma once
// A request as the relay received it: its header, where it came from and the bytes that
// followed the header. A plain record, used by one thread at a time.

#include "core/transport/DravikRequest.h"

#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QString>

namespace HX {

struct DravikRequestIn {
    DravikRequestIn(int svcId, unsigned long long socketId, QHostAddress address);

    // "msgSvcId=.. socketId=.. reqId=.. reqType=<code>(<four characters>)"
    QString requestInfo() const;

    unsigned long long reqId;
    DravikRequest header;
    qint32 svcId;
    unsigned long long socketId;
    QHostAddress address;
    QByteArray content;
    // Kept for the relay program's own bookkeeping.
    qint32 svcIdCopy;
    qint32 reserved = 0;
    unsigned long long reqIdCopy;
    QDateTime received;
    QDateTime handled;
    quint64 value1 = 0;
    quint64 value2 = 0;
    quint8 flag = 0;
};

} // namespace HX
