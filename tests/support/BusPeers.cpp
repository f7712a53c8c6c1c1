/*
 * Sets up both ends of a bus test from one test CA: the constructor makes the certificates,
 * startServer() launches a nats server with the serving one, and configuration() hands the device
 * the matching CA, certificate and key. Check ok() first, since the later calls use those
 * certificates as they are. Tests then wait for results with processUntil(), which keeps Qt events
 * running.
 */
#include "support/BusPeers.h"

#include "core/messaging/MessagingNames.h"
#include "support/TestRoot.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace hxtest {

BusTestSecurity::BusTestSecurity()
    : Security(tempPath(QStringLiteral("identity")), QStringLiteral("key.pem"), QStringLiteral("cert.pem"))
{
}

void syncWithServer(msg::MessagingControllerBase& controller)
{
    controller.publish(msg::Message("hx.test.sync", QByteArray()));
}

bool processUntil(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    // `done` comes first, so a condition that already holds runs no events. The 20 ms limit on a
    // pass brings the deadline check round again under a steady stream of events.
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, so a condition met by the last pass counts even when time has run out.
    return done();
}

BusPeers::BusPeers()
    : m_factory(std::make_unique<CertFactory>(tempPath(QStringLiteral("bus-certs"))))
{
    // Each issue() below needs the CA; on this return the three certificates stay null.
    if (m_factory->createCa(QStringLiteral("Bus Test CA")).isNull()) {
        m_error = m_factory->error();
        return;
    }
    CertRequest serving;
    serving.commonName = QStringLiteral("bus node");
    serving.dnsNames = {msg::kDravikOrServerHostname};
    serving.ipAddresses = {QStringLiteral("127.0.0.1")};
    serving.usage = CertUsage::ServerAndClient;
    m_serving = m_factory->issue(serving);
    CertRequest device;
    device.commonName = QStringLiteral("device-1");
    device.dnsNames = {msg::kClientHostName};
    device.usage = CertUsage::Client;
    // A serial that fits the signed 64-bit form the device sends in its requests.
    device.serialHex = QByteArrayLiteral("1A2B3C4D5E6F7081");
    m_device = m_factory->issue(device);
    CertRequest actor;
    actor.commonName = QStringLiteral("management server");
    actor.usage = CertUsage::Client;
    m_actor = m_factory->issue(actor);
    if (m_serving.isNull() || m_device.isNull() || m_actor.isNull())
        m_error = m_factory->error();
}

std::unique_ptr<Peer> BusPeers::startServer(const QString& name, int port, const QString& stateDir,
                                            const QStringList& extra)
{
    QStringList args = {QStringLiteral("--cert"), m_serving.certificatePath, QStringLiteral("--key"), m_serving.keyPath,
                        QStringLiteral("--ca"), m_factory->ca().certificatePath, QStringLiteral("--name"), name};
    if (port > 0)
        args << QStringLiteral("--port") << QString::number(port);
    args << extra;
    auto peer = std::make_unique<Peer>(QStringLiteral("nats"), args,
                                       stateDir.isEmpty() ? tempPath(QStringLiteral("nats-") + name) : stateDir);
    // Returning null destroys the peer here, so its error text is copied out first.
    if (!peer->started()) {
        m_error = peer->error();
        return nullptr;
    }
    return peer;
}

BusActor::Files BusPeers::actorFiles(int port) const
{
    return {url(port), ca().certificatePath, actor().certificatePath, actor().keyPath, device().certificatePath};
}

QString BusPeers::url(int port)
{
    return QStringLiteral("tls://127.0.0.1:") + QString::number(port);
}

gpb_server::NatsConfiguration BusPeers::configuration(const QList<int>& ports) const
{
    gpb_server::NatsConfiguration c;
    for (int port : ports)
        c.add_servers(url(port).toStdString());
    c.set_connection_name("Halvex Client device-1");
    c.set_ca(m_factory->ca().certificatePem.toStdString());
    c.set_expected_hostname(msg::kDravikOrServerHostname.toStdString());
    c.set_client_certificate(m_device.certificatePem.toStdString());
    c.set_client_private_key(m_device.keyPem.toStdString());
    return c;
}

} // namespace hxtest
