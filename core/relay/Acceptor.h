#pragma once
// The relay listener's acceptor as the sockets see it: a destroyed socket asks it to re-check
// whether the normal port may accept again. Its ports, throttling and hand-over of accepted
// connections belong to the listener.

#include <QObject>

namespace HX {

class Acceptor : public QObject {
    Q_OBJECT
public:
    explicit Acceptor(QObject* parent = nullptr);
    ~Acceptor() override;

Q_SIGNALS:
    // A socket was destroyed (emitted from the socket's thread).
    void needCheckNotifiers();
    // An I/O thread rejected a TLS connection.
    void sslConnectionRejected();
};

} // namespace HX
