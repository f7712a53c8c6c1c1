#pragma once
// The mode of an HX::SslSocket, carried as a 32-bit value through queued signals. Every client
// connection uses 0; 1 makes the socket discard data still unread when the peer has finished
// sending. Other values come from a relay's configuration and change nothing in the socket.

#include <QMetaType>
#include <QtGlobal>

namespace HX {

enum SslSocketMode : qint32 {
    SslSocketModeDefault = 0,
    SslSocketModeDiscardOnFinish = 1,
};

} // namespace HX

Q_DECLARE_METATYPE(HX::SslSocketMode)
