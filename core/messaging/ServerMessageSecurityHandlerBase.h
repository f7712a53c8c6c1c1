#pragma once
// Payload protection of the server's side of the bus. The daemon never installs one; the
// controller falls back to it only where no client handler is installed.

#include "core/messaging/Message.h"

#include <QByteArray>

#include <exception>

namespace msg {

class ServerMessageSecurityHandlerBase {
public:
    virtual ~ServerMessageSecurityHandlerBase() = default;
    // May throw msg::nats::CertificateRevoked.
    virtual Message decryptRequest(const Message& request) const = 0;
    virtual Message encryptReply(const Message& request, const QByteArray& payload) const = 0;
};

namespace nats {

// The sender of a request holds a revoked certificate.
class CertificateRevoked : public std::exception {
public:
    explicit CertificateRevoked(qint64 serial) : m_serial(serial) {}
    qint64 serial() const { return m_serial; }
    const char* what() const noexcept override { return "certificate revoked"; }

private:
    qint64 m_serial;
};

} // namespace nats
} // namespace msg
