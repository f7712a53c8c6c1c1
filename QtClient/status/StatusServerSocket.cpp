#include "QtClient/status/StatusServerSocket.h"

#include "QtClient/status/BonjourServiceRegister.h"
#include "QtClient/status/PasswordTries.h"
#include "QtClient/status/StatusLines.h"
#include "QtClient/settings/PrefManager.h"

#include "core/foundation/AcceptBetweenTurns.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/platform/SocketPeers.h"

#include <QBuffer>
#include <QDataStream>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <optional>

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

bool isLoopback(const QHostAddress& address)
{
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    return mapped ? QHostAddress(v4).isLoopback() : address.isLoopback();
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
    , m_port(port)
    , m_lines(QStringLiteral("StatusServer"))
    , m_listenRetry(new ListenRetry(m_lines, QStringLiteral("StatusServer"), QString(),
                                    [this](QString& error) { return listen(error); }, this))
    , m_sumTimer(new QTimer(this))
{
    // A peer that reconnects as fast as it is closed would else keep the thread in the
    // server's accept loop, and a reply served there would never leave.
    new AcceptBetweenTurns(*m_server, [this] { handleNewConnection(); }, this);
    m_listenRetry->setPauses(kFirstBindRetryMs, kLastBindRetryMs);
    m_sumTimer->setInterval(kSumCheckMs);
    connect(m_sumTimer, &QTimer::timeout, this, [this] {
        m_lines.sayDueSums();
        StatusLines::instance().sayDueSums();
    });
    m_sumTimer->start();
    // Another program may hold the port only for a while: it is tried again, never given up.
    m_listenRetry->start(port);
}

bool StatusServerSocket::listen(QString& error)
{
    if (!m_server->listen(QHostAddress::Any, m_port)) {
        error = m_server->errorString();
        return false;
    }
    LOG_INFO("Status Server listening on port: %1", m_server->serverPort());
    QString name;
    {
        QMutexLocker lock(&PrefManager::configLock());
        name = HXSingleton<PrefManager>::instance()->clientName;
    }
    m_bonjour->registerService(name, QStringLiteral("_hxcld._tcp"), m_server->serverPort());
    return true;
}

StatusServerSocket::~StatusServerSocket()
{
    StatusLines::instance().sayDueSums(true);
}

bool StatusServerSocket::isListening() const
{
    return m_server->isListening();
}

quint16 StatusServerSocket::serverPort() const
{
    return m_server->serverPort();
}

// One accepted connection, a child of its socket: the header once read, and its deadline.
struct StatusServerSocket::Connection : QObject {
    explicit Connection(QTcpSocket* socket)
        : QObject(socket)
        , socket(socket)
        , timer(new QTimer(this))
    {
        timer->setSingleShot(true);
        age.start();
    }
    QTcpSocket* socket;
    QTimer* timer;
    QString address;
    QString peer;
    QElapsedTimer age;
    std::optional<MonitorRequest> header;
    bool served = false;
    bool released = false;
    qsizetype replyLength = 0;
};

bool StatusServerSocket::waitsUnread(const Connection* connection)
{
    return connection->served && !connection->released && connection->socket->bytesToWrite() > 0;
}

bool StatusServerSocket::makeRoom(const QString& peer, const QString& forPeer, bool onlyOld)
{
    // What a peer holds that may go: connections without a whole request, and served ones whose
    // reply it does not take.
    auto closable = [](const Connection* connection) { return !connection->served || waitsUnread(connection); };
    QString from = peer;
    if (from.isEmpty()) {
        int most = 0;
        for (const Connection* connection : std::as_const(m_connections)) {
            const int held = m_openPerAddress.value(connection->address);
            if (closable(connection) && held > most) {
                most = held;
                from = connection->address;
            }
        }
    }
    // A copy: a connection read below may be served or closed at once. One past its grace
    // before a young one (whose request may be on its way), and of each an idle one before an
    // unread reply; oldest first.
    const QList<Connection*> connections = m_connections;
    for (const bool old : {true, false}) {
        if (!old && onlyOld)
            break;
        for (const bool unread : {false, true}) {
            for (Connection* connection : connections) {
                if (connection->released || connection->served != unread || connection->address != from
                    || (old && !connection->age.hasExpired(kGraceMs)))
                    continue;
                if (unread) {
                    if (!waitsUnread(connection))
                        continue;
                    StatusLines::instance().say(
                        LogLevel::INFO, QStringLiteral("room-unread"), from,
                        qstr("[StatusServer] The status socket is full: closing a connection of %1 whose reply "
                             "of %2 bytes waits unread, for one of %3",
                             from, connection->replyLength, forPeer));
                    release(connection);
                    return true;
                }
                // What has arrived counts, read or not: a request whose bytes wait is no idle one.
                connection->socket->waitForReadyRead(0);
                if (connection->released || connection->served)
                    continue;
                StatusLines::instance().say(LogLevel::INFO, QStringLiteral("room"), from,
                                            qstr("[StatusServer] The status socket is full: closing a connection of "
                                                 "%1 that sent no whole request, for one of %2",
                                                 from, forPeer));
                release(connection);
                return true;
            }
        }
    }
    return false;
}

void StatusServerSocket::trim(const QString& peer)
{
    while (m_openPerAddress.value(peer) > kMaxConnectionsPerAddress && makeRoom(peer, peer, true)) { }
}

void StatusServerSocket::handleNewConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        QString peer = QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
        // On the loopback every account may use every address: the peer is the account that
        // holds the connection's far end, proven by this end still being open after the look-up.
        if (isLoopback(socket->peerAddress())) {
            if (const std::optional<unsigned> account = socketPeers().peerUid(*socket))
                peer = loopbackPeer(*account, peer);
        }
        const QString address = peerAddressGroup(peer);
        // Idle connections give way to new ones: a real request sends at once and is served at
        // once, so what waits longest without a whole request goes first. One that is still
        // young may be a real request whose bytes are on their way: while places are free the
        // peer may hold more than its bound rather than lose it.
        if (m_openPerAddress.value(address) >= kMaxConnectionsPerAddress)
            makeRoom(address, address, true);
        if (m_connections.size() >= kMaxConnections)
            makeRoom(QString(), address, false);
        QString refusal;
        if (m_connections.size() >= kMaxConnections)
            refusal = QStringLiteral("%1 connections are open").arg(m_connections.size());
        if (!refusal.isEmpty()) {
            // A flood is told once, then summed up at most every so often.
            ++m_refused;
            if (!m_refusalWarned.isValid() || m_refusalWarned.hasExpired(kRefusalWarnMs)) {
                LOG_WARN("[StatusServer] Closing the connection from %1: %2 (%3 closed so)", peer, refusal, m_refused);
                m_refusalWarned.start();
            }
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_openPerAddress[address];
        auto* connection = new Connection(socket);
        connection->address = address;
        connection->peer = peer;
        m_connections.append(connection);
        connect(connection->timer, &QTimer::timeout, this, [this, connection] { onDeadline(connection); });
        connect(socket, &QIODevice::readyRead, this, [this, connection] { readRequest(connection, false); });
        connect(socket, &QTcpSocket::readChannelFinished, this, [this, connection] { readRequest(connection, true); });
        connect(socket, &QTcpSocket::disconnected, this, [this, connection] { release(connection); });
        if (m_openPerAddress.value(address) > kMaxConnectionsPerAddress)
            // On this object: the connection that set it may be the one closed first.
            QTimer::singleShot(kGraceMs + 50, this, [this, address] { trim(address); });
        connection->timer->start(kWaitMs);
        // A request sent with the connection is read now, before any other can make room.
        if (socket->bytesAvailable() == 0)
            socket->waitForReadyRead(0);
        readRequest(connection, false);
    }
}

void StatusServerSocket::readRequest(Connection* connection, bool ended)
{
    QTcpSocket* socket = connection->socket;
    if (connection->served || connection->released)
        return;
    if (!connection->header) {
        if (socket->bytesAvailable() < MonitorRequest::kSize) {
            if (ended)
                release(connection);
            return;
        }
        MonitorRequest header;
        if (!parseRequestHeader(socket->peek(MonitorRequest::kSize), header) || header.magic != MonitorRequest::kMagic) {
            LOG_DEBUG("StatusServer: closing a connection from %1 that sent no status request",
                      socket->peerAddress().toString());
            release(connection);
            return;
        }
        if (header.payloadLength > kMaxPayloadLength) {
            StatusLines::instance().say(
                LogLevel::WARN, QStringLiteral("too-large"), connection->address,
                qstr("StatusServer: request announcing %1 payload bytes refused", header.payloadLength));
            release(connection);
            return;
        }
        socket->read(MonitorRequest::kSize);
        connection->header = header;
        connection->timer->start(int(qMax<qint64>(0, kMaxRequestMs - connection->age.elapsed())));
    }
    // A connection that ends before its payload is complete is served with what arrived.
    if (socket->bytesAvailable() >= qint64(connection->header->payloadLength) || ended)
        serve(connection);
}

void StatusServerSocket::serve(Connection* connection)
{
    QTcpSocket* socket = connection->socket;
    connection->served = true;
    const QByteArray payload = socket->read(connection->header->payloadLength);
    std::unique_ptr<StatusServerRequestExecutorInterface> executor =
        m_factory(*connection->header, payload, connection->peer);
    if (!executor || !executor->handleRequest()) {
        release(connection);
        return;
    }
    const QByteArray payloadOut = executor->replyPayload();
    connection->replyLength = payloadOut.size();
    socket->write(replyBytes(executor->reply(), payloadOut));
    // The reply leaves as the peer takes it, within its own deadline; the close follows it.
    connection->timer->start(kWaitMs);
    socket->disconnectFromHost();
}

void StatusServerSocket::onDeadline(Connection* connection)
{
    if (connection->header && !connection->served) {
        serve(connection);
        return;
    }
    // A reply the peer does not take is the peer's doing: said once per peer, then summed.
    if (waitsUnread(connection))
        StatusLines::instance().say(
            LogLevel::WARN, QStringLiteral("unread"), connection->address,
            qstr("StatusServer::handleOldStyleConnection(): error writing from status server, tried to write: %1 "
                 "(to %2, which did not take it)",
                 connection->replyLength, connection->address));
    release(connection);
}

void StatusServerSocket::release(Connection* connection)
{
    if (connection->released)
        return;
    connection->released = true;
    m_connections.removeOne(connection);
    if (--m_openPerAddress[connection->address] <= 0)
        m_openPerAddress.remove(connection->address);
    QTcpSocket* socket = connection->socket;
    connection->timer->stop();
    socket->disconnect(this);
    socket->abort();
    // The connection's state goes with its socket.
    socket->deleteLater();
}

} // namespace HX
