#include "QtClient/status/StatusServerSocket.h"

#include "QtClient/status/BonjourServiceRegister.h"
#include "QtClient/settings/PrefManager.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"

#include <QBuffer>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>

namespace HX {

namespace {

bool parseRequestHeader(const QByteArray& bytes, MonitorRequest& request)
{
    if (bytes.size() != MonitorRequest::kSize)
        return false;
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    stream >> request;
    return stream.status() == QDataStream::Ok;
}

QByteArray replyBytes(const MonitorReply& reply, const QByteArray& payload)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << reply;
    bytes.append(payload);
    return bytes;
}

} // namespace

StatusServerSocket::StatusServerSocket(quint16 port, QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_bonjour(new BonjourServiceRegister(this))
{
    // Connections wait in the kernel's queue beyond these, not among the daemon's descriptors.
    m_server->setMaxPendingConnections(kMaxPendingConnections);
    if (!m_server->listen(QHostAddress::Any, port)) {
        LOG_FATAL("failed to listen on port number %1", port);
        return;
    }
    LOG_INFO("Status Server listening on port: %1", port);
    connect(m_server, &QTcpServer::newConnection, this, &StatusServerSocket::handleNewConnection);
    QString name;
    {
        QMutexLocker lock(&PrefManager::configLock());
        name = HXSingleton<PrefManager>::instance()->clientName;
    }
    m_bonjour->registerService(name, QStringLiteral("_hxcld._tcp"), m_server->serverPort());
}

StatusServerSocket::~StatusServerSocket() = default;

bool StatusServerSocket::isListening() const
{
    return m_server->isListening();
}

quint16 StatusServerSocket::serverPort() const
{
    return m_server->serverPort();
}

void StatusServerSocket::handleNewConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // Released with its peer, served or not.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() < MonitorRequest::kSize)
            socket->waitForReadyRead(kWaitMs);
        MonitorRequest header;
        if (!parseRequestHeader(socket->peek(MonitorRequest::kSize), header) || header.magic != MonitorRequest::kMagic) {
            // Not a status request, or none within the wait: kept open, each would hold one of
            // the daemon's descriptors for as long as its peer liked.
            LOG_DEBUG("StatusServer: closing a connection from %1 that sent no status request",
                      socket->peerAddress().toString());
            socket->abort();
            socket->deleteLater();
            continue;
        }
        handleOldStyleConnection(socket);
        socket->disconnectFromHost();
        if (socket->state() == QAbstractSocket::UnconnectedState)
            socket->deleteLater();
    }
}

void StatusServerSocket::handleOldStyleConnection(QTcpSocket* socket)
{
    MonitorRequest request;
    parseRequestHeader(socket->read(MonitorRequest::kSize), request);
    if (request.payloadLength > kMaxPayloadLength) {
        LOG_WARN("StatusServer: request announcing %1 payload bytes refused", request.payloadLength);
        return;
    }
    const QDeadlineTimer deadline(kMaxRequestMs);
    while (socket->bytesAvailable() < qint64(request.payloadLength) && socket->isOpen()
           && socket->state() == QAbstractSocket::ConnectedState && !isShutdownRequested() && !deadline.hasExpired())
        socket->waitForReadyRead(int(qMin<qint64>(kWaitMs, deadline.remainingTime())));
    const QByteArray payload = socket->read(request.payloadLength);

    std::unique_ptr<StatusServerRequestExecutorInterface> executor = m_factory(request, payload);
    if (!executor || !executor->handleRequest())
        return;
    const QByteArray payloadOut = executor->replyPayload();
    socket->write(replyBytes(executor->reply(), payloadOut));
    while (socket->bytesToWrite() > 0) {
        if (!socket->waitForBytesWritten(kWaitMs)) {
            LOG_WARN("StatusServer::handleOldStyleConnection(): error writing from status server, tried to write: %1",
                     payloadOut.size());
            break;
        }
    }
}

} // namespace HX
