#include "core/relay/DravikRequestIn.h"

#include "core/relay/DravikMsg.h"

#include <QtEndian>

namespace HX {

DravikRequestIn::DravikRequestIn(int service, unsigned long long socket, QHostAddress peer)
    : reqId(DravikMsg::nextId()), svcId(service), socketId(socket), address(std::move(peer)), svcIdCopy(service),
      reqIdCopy(reqId), received(QDateTime::currentDateTimeUtc())
{
}

QString DravikRequestIn::requestInfo() const
{
    const quint32 big = qToBigEndian(header.requestCode);
    const QString letters = QString::fromLatin1(reinterpret_cast<const char*>(&big), 4);
    return QStringLiteral("msgSvcId=%1 socketId=%2 reqId=%3 reqType=%4(%5)")
        .arg(svcId)
        .arg(socketId)
        .arg(reqId)
        .arg(header.requestCode)
        .arg(letters);
}

} // namespace HX
