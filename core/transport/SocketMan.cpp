#include "core/transport/SocketMan.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/transport/TcpConnect.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <atomic>

namespace HX {

namespace {

std::atomic<bool> g_usesSocketsInTests{false};

constexpr int kConnectWaitMs = 30000;
constexpr int kHandshakeWaitMs = 30000;

// The handshake wait, in one-second slices that give up once the process is shutting down.
bool waitForEncryptedInSlices(HX::SslSocket* socket, int msecs)
{
    const QDeadlineTimer deadline(msecs);
    for (;;) {
        if (socket->isEncrypted())
            return true;
        if (socket->waitForEncrypted(static_cast<int>(std::min<qint64>(1000, deadline.remainingTime()))))
            return socket->isEncrypted() && socket->state() == QAbstractSocket::ConnectedState;
        if (socket->state() != QAbstractSocket::ConnectedState || deadline.hasExpired() || isShutdownRequested()
            || QCoreApplication::closingDown())
            return false;
    }
}

// The connection wait. Qt's waitForConnected drops the attempt when it times out, so it
// cannot be sliced; instead the caller's thread runs its event loop until the socket
// connects or fails, the time is up or the process is shutting down.
bool waitForConnectedUntilShutdown(HX::SslSocket* socket, int msecs)
{
    if (socket->state() == QAbstractSocket::ConnectedState)
        return true;
    if (socket->state() == QAbstractSocket::UnconnectedState)
        return false;
    const QDeadlineTimer deadline(msecs);
    QEventLoop loop;
    QObject::connect(socket, &QAbstractSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(socket, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(socket, &QAbstractSocket::stateChanged, &loop, [&loop](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::UnconnectedState)
            loop.quit();
    });
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&loop, &deadline] {
        if (deadline.hasExpired() || isShutdownRequested() || QCoreApplication::closingDown())
            loop.quit();
    });
    tick.start();
    if (socket->state() != QAbstractSocket::ConnectedState && socket->state() != QAbstractSocket::UnconnectedState)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (socket->state() == QAbstractSocket::ConnectedState)
        return true;
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->abort();
    return false;
}

struct JudgeState {
    QMetaObject::Connection errorsLink;
    bool judged = false;
    bool firstHandshakeDone = false;
};

// A socket with the context's TLS configuration and judge, not yet connecting.
SslSocketHandle makeSocket(const ClientSecurityContext& context, HX::SslSocketMode mode)
{
    SslSocketHandle handle(new HX::SslSocket(mode, false, true));
    HX::SslSocket* socket = handle.get();

    if (context.usesTls()) {
        socket->setSslConfiguration(context.configuration());
        if (context.judge()) {
            auto state = std::make_shared<JudgeState>();
            state->errorsLink = QObject::connect(socket, &QSslSocket::sslErrors, socket,
                                                 [context, socket, state](const QList<QSslError>& errors) {
                                                     state->judged = true;
                                                     context.judge()(socket, errors);
                                                 });
            // Only the first handshake is judged. One without errors is still shown to the
            // judge (with no errors), so that a check such as revocation runs on every
            // connection and not only on those whose handshake already failed a test.
            QObject::connect(socket, &QSslSocket::encrypted, socket, [context, socket, state] {
                if (state->firstHandshakeDone)
                    return;
                state->firstHandshakeDone = true;
                QObject::disconnect(state->errorsLink);
                if (state->judged)
                    return;
                context.judge()(socket, {});
                if (!socket->sslErrorsIgnored())
                    socket->rejectPeer(QStringLiteral("The peer's certificate was rejected"));
            });
        }
    }
    return handle;
}

bool usesSockets()
{
    return !isUnitTesting() || g_usesSocketsInTests.load();
}

bool wantsDirect(const QString& host, quint16 port, const ClientSecurityContext& context, const HX::SslSocket& socket)
{
    if (!context.usesTls() || !context.directTls())
        return false;
    QString why;
    if (!HX::SslSocket::supportsDirect(context.configuration(), &why)) {
        LOG_TRACE("[getSocket] %1:%2 stays on Qt's TLS: %3", host, port, why);
        return false;
    }
    if (!connectsWithoutProxy(socket.proxy(), host, port, QString())) {
        LOG_TRACE("[getSocket] %1:%2 stays on Qt's TLS: a proxy is in the way", host, port);
        return false;
    }
    return true;
}

} // namespace

SslSocketHandle SocketMan::getSocketNonBlocking(const QString& host, quint16 port,
                                                const ClientSecurityContext& context, HX::SslSocketMode mode)
{
    SslSocketHandle handle = makeSocket(context, mode);
    HX::SslSocket* socket = handle.get();
    if (usesSockets()) {
        LOG_TRACE("Attempting to connect to server - %1:%2", host, port);
        if (context.usesTls())
            socket->connectToHostEncrypted(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
        else
            socket->connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    }
    return handle;
}

SslSocketHandle SocketMan::getSocket(const QString& host, quint16 port, const ClientSecurityContext& context,
                                     HX::SslSocketMode mode, bool abortOnFailure, QString* errorText)
{
    SslSocketHandle handle = makeSocket(context, mode);
    HX::SslSocket* socket = handle.get();
    const bool direct = usesSockets() && wantsDirect(host, port, context, *socket);
    if (!direct && usesSockets()) {
        LOG_TRACE("Attempting to connect to server - %1:%2", host, port);
        if (context.usesTls())
            socket->connectToHostEncrypted(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
        else
            socket->connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    }

    bool success = false;
    if (direct) {
        LOG_TRACE("Attempting to connect to server (direct TLS) - %1:%2", host, port);
        success = socket->connectToHostDirect(host, port, kConnectWaitMs, kHandshakeWaitMs);
    } else {
        success = waitForConnectedUntilShutdown(socket, kConnectWaitMs);
    }
    if (success && context.usesTls() && !direct) {
        bool encrypted = false;
        if (context.quickHandshake()) {
            encrypted = socket->waitForEncrypted(1000);
            if (!encrypted) {
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                encrypted = socket->isEncrypted();
            }
        }
        success = encrypted ? socket->state() == QAbstractSocket::ConnectedState
                            : waitForEncryptedInSlices(socket, kHandshakeWaitMs);
    }

    if (!success) {
        LOG_DEBUG("SocketMan::getSocket(). Unable to connect to server - %1:%2 - %3", host, port, socket->errorString());
        if (errorText)
            *errorText = socket->errorString();
        if (abortOnFailure) {
            HX::SslSocket* failed = handle.release();
            failed->abort();
            delete failed;
        } else {
            handle.reset();
        }
        return SslSocketHandle();
    }
    LOG_TRACE("SocketMan::getSocket() pSocket->socketDescriptor(): %1", static_cast<long long>(socket->socketDescriptor()));
    return handle;
}

void SocketMan::closeAndDeleteSocket(HX::SslSocket*& socket)
{
    if (!socket)
        return;
    LOG_TRACE("[%1], socket to delete: %2 descriptor %3", "closeAndDeleteSocket",
              QString::number(reinterpret_cast<quintptr>(socket)), static_cast<long long>(socket->socketDescriptor()));
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    socket->close();
    socket->deleteLater();
    socket = nullptr;
}

void SocketMan::QAsetUsesSocketsInTests(bool on)
{
    g_usesSocketsInTests = on;
}

bool SocketMan::QAusesSocketsInTests()
{
    return g_usesSocketsInTests.load();
}

} // namespace HX
