#pragma once
// What the messaging peer tests share: one test CA with a serving certificate for the bus
// nodes (the product's bus host name and 127.0.0.1), a device certificate and the actor's
// certificate; nats-server instances started with them; and the device's messaging
// configuration for a list of instances.

#include "core/messaging/MessagingControllerBase.h"
#include "core/transport/Security.h"
#include "support/BusActor.h"
#include "support/CertFactory.h"
#include "support/Peer.h"

#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace hxtest {

// A device identity that only carries the messaging-configuration signal.
class BusTestSecurity : public Security {
public:
    BusTestSecurity();

protected:
    void fallbackToUntrusted() override {}
    bool checkCertificateImpl() override { return false; }
    bool sendCertificateSigningRequest() override { return false; }
    void retryLaterCheckCertificate() override {}
    QString getCommonName() const override { return QStringLiteral("device-1"); }
};

// A publication flushes the connection (a round trip), so the server has every earlier
// subscription of the controller once this returns.
void syncWithServer(msg::MessagingControllerBase& controller);

// Runs the event loop until `done` holds or `ms` pass; the result of `done` at the end.
bool processUntil(const std::function<bool()>& done, int ms = 15000);

class BusPeers {
public:
    // Makes the certificates below the test's temporary folder.
    BusPeers();

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    // Starts an instance; `port` 0 picks a free one. Null when it did not start (error()).
    std::unique_ptr<Peer> startServer(const QString& name, int port = 0, const QString& stateDir = QString(),
                                      const QStringList& extra = {});

    // "tls://127.0.0.1:<port>" for each port, in order (relays first, the server last).
    gpb_server::NatsConfiguration configuration(const QList<int>& ports) const;
    static QString url(int port);
    // What an actor playing the server needs to reach the instance on port.
    BusActor::Files actorFiles(int port) const;

    CertFactory& factory() { return *m_factory; }
    const IssuedCertificate& ca() const { return m_factory->ca(); }
    const IssuedCertificate& serving() const { return m_serving; }
    const IssuedCertificate& device() const { return m_device; }
    const IssuedCertificate& actor() const { return m_actor; }

private:
    std::unique_ptr<CertFactory> m_factory;
    IssuedCertificate m_serving;
    IssuedCertificate m_device;
    IssuedCertificate m_actor;
    QString m_error;
};

} // namespace hxtest
