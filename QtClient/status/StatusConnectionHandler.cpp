/*
 * Runs one controller connection in both directions. Once connected it sends a JSON message with
 * the client id; after that, incoming bytes are cut into a fixed-size header plus payload, each
 * handed to a fresh executor from the factory. Replies and JSON messages both end in the same
 * queue, whose first entry may be partly written, with the offset kept beside it. The socket's
 * bytesWritten signal drives the rest of the queue, so messages leave in the order they were sent.
 */
#include "QtClient/status/StatusConnectionHandler.h"

#include "QtClient/status/StatusServer.h"

#include "core/foundation/FilesetStatusTexts.h"
#include "core/foundation/JsonHelpers.h"
#include "core/foundation/Logger.h"

#include <QDataStream>
#include <QSslSocket>

namespace HX {

StatusConnectionHandler::StatusConnectionHandler(RequestExecutorFactory factory, QObject* parent)
    : QObject(parent)
    , m_factory(std::move(factory))
{
}

StatusConnectionHandler::~StatusConnectionHandler()
{
    // The socket is a child and would otherwise outlive this class's members until the QObject
    // destructor; aborting here ends the connection while they still exist.
    if (m_socket)
        m_socket->abort();
}

void StatusConnectionHandler::connectToServer(const QString& hostName, quint16 port)
{
    // The process-wide default TLS settings: trusted certificate, matching host name.
    auto* socket = new QSslSocket(this);
    // Signals are connected before the connection attempt starts, so that none of its outcomes is
    // missed.
    setSocket(socket);
    socket->connectToHostEncrypted(hostName, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void StatusConnectionHandler::setSocket(QAbstractSocket* socket)
{
    m_socket = socket;
    socket->setParent(this);
    connect(socket, &QIODevice::readyRead, this, &StatusConnectionHandler::onReadyRead);
    connect(socket, &QIODevice::bytesWritten, this, &StatusConnectionHandler::onBytesWritten);
    connect(socket, &QAbstractSocket::connected, this, &StatusConnectionHandler::onConnected);
    connect(socket, &QAbstractSocket::disconnected, this, &StatusConnectionHandler::onDisconnected);
    connect(socket, &QAbstractSocket::errorOccurred, this, &StatusConnectionHandler::onError);
}

// Runs when the TCP connection stands, before the TLS handshake is done; QSslSocket holds the
// written bytes until encryption is on. A client id of 0 is sent as JSON null.
void StatusConnectionHandler::onConnected()
{
    LOG_TRACE("StatusConnectionHandler::onConnected()");
    const quint64 id = quint64(StatusServer::instance()->clientId());
    sendJSONMessage(int(records::fourCC("CLID")),
                    QVariantMap{{QStringLiteral("clientId"), id == 0 ? QVariant::fromValue(nullptr) : QVariant(id)}});
}

void StatusConnectionHandler::onDisconnected()
{
    LOG_TRACE("StatusConnectionHandler::onDisconnected()");
}

void StatusConnectionHandler::onError(QAbstractSocket::SocketError)
{
    LOG_INFO("StatusConnectionHandler socket error: %1", m_socket ? m_socket->errorString() : QString());
    if (m_socket)
        m_socket->disconnectFromHost();
}

void StatusConnectionHandler::onReadyRead()
{
    // One request per pass; what stays buffered is read on the next notification or at once.
    while (m_socket && m_socket->bytesAvailable() >= MonitorRequest::kSize) {
        QDataStream stream(m_socket);
        // The transaction lets a request arrive in pieces: rolling back returns the header and any
        // payload bytes to the socket, and the next readyRead starts again at the header.
        stream.startTransaction();
        MonitorRequest request;
        stream >> request;
        if (stream.status() != QDataStream::Ok) {
            stream.rollbackTransaction();
            return;
        }
        // Checked before the payload is allocated, so the peer's number cannot demand more than
        // the limit, and the casts to int below stay in range. Exactly 1048576 is still accepted.
        if (request.payloadLength > kMaxPayloadLength) {
            LOG_WARN("StatusConnectionHandler: request announcing %1 payload bytes refused", request.payloadLength);
            stream.abortTransaction();
            m_socket->disconnectFromHost();
            return;
        }
        QByteArray payload(qsizetype(request.payloadLength), Qt::Uninitialized);
        if (request.payloadLength > 0
            && stream.readRawData(payload.data(), int(request.payloadLength)) != int(request.payloadLength)) {
            stream.rollbackTransaction();
            return;
        }
        if (!stream.commitTransaction())
            return;
        LOG_TRACE("StatusConnectionHandler request received: type=%1 format=%2",
                  convert4CharToString(request.requestCode), request.payloadFormat);
        // The peer text has the form peerAddressGroup takes apart: "update controller host:443" is
        // grouped as "host".
        std::unique_ptr<StatusServerRequestExecutorInterface> executor = m_factory(
            request, payload,
            QStringLiteral("update controller %1:%2").arg(m_socket->peerName(), QString::number(m_socket->peerPort())));
        // With no executor, or when handleRequest returns false, nothing is sent and the loop goes
        // on to the next request.
        if (executor && executor->handleRequest())
            sendReply(executor->reply(), executor->replyPayload());
    }
}

void StatusConnectionHandler::sendJSONMessage(int code, const QVariantMap& map)
{
    const QByteArray payload = jsonSerialize(QVariant(map));
    MonitorReply header;
    header.magic = MonitorReply::kMagic;
    header.requestCode = quint32(code);
    header.payloadLength = quint32(payload.size());
    header.payloadFormat = MonitorRequest::kFormatJson;
    sendReply(header, payload);
}

void StatusConnectionHandler::sendReply(const MonitorReply& reply, const QByteArray& payload)
{
    QByteArray message;
    {
        QDataStream stream(&message, QIODevice::WriteOnly);
        stream << reply;
    }
    message.append(payload);
    sendRawMessage(message);
}

void StatusConnectionHandler::sendRawMessage(const QByteArray& message)
{
    m_queue.append(message);
    // A longer queue means an earlier message is still waiting, and bytesWritten will carry on
    // from there; writing now is needed only to start an idle queue.
    if (m_queue.size() == 1)
        writeNextChunk();
}

void StatusConnectionHandler::onBytesWritten()
{
    writeNextChunk();
}

void StatusConnectionHandler::writeNextChunk()
{
    // If the socket takes 60 of 100 bytes, m_written becomes 60 and the next call sends the
    // remaining 40. The offset returns to 0 with each finished message, as it always belongs to
    // the first entry.
    while (m_socket && !m_queue.isEmpty()) {
        const QByteArray& first = m_queue.first();
        const qint64 taken = m_socket->write(first.constData() + m_written, first.size() - m_written);
        if (taken < 0)
            return;
        if (m_written + taken < first.size()) {
            m_written += qint32(taken);
            return;
        }
        m_queue.removeFirst();
        m_written = 0;
    }
}

void StatusConnectionHandler::closeConnection()
{
    if (m_socket)
        m_socket->disconnectFromHost();
}

} // namespace HX
