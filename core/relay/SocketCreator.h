#pragma once
// Makes the socket of one accepted connection in the thread it lives in: the TLS server side
// with a client certificate required from the CA for clients, the rejection checks after the
// handshake, and the serving program's functor.

#include "core/transport/HxFunctorBase.h"
#include "core/transport/SslSocketMode.h"

#include <QObject>

namespace HX {
class TlsRejectionLog;
} // namespace HX

class SocketCreator : public QObject {
    Q_OBJECT
public:
    SocketCreator();

    void instanciateSocket(int descriptor, bool isSsl, HX::SslSocketMode mode, HX::HxFunctorBase* functor);

    // The relay's one rejection log (3600 s window, 100000 entries), made on first use.
    static HX::TlsRejectionLog& rejectionLog();

Q_SIGNALS:
    void needSocket(int news, bool isSsl, HX::SslSocketMode mode, HX::HxFunctorBase* functor);
    void sslConnectionRejected();
};

// The certificate as log lines show it: " (certificate CN ..., serial 0x..., issuer ...)",
// empty for a null certificate.
QString rejectedCertificateInfo(const class QSslCertificate& certificate);
// At most 128 characters; anything not printable (or whitespace other than a space) as \uXXXX.
QString loggableCertificateField(const QString& text);
