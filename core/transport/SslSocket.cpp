#include "core/transport/SslSocket.h"

#include "core/foundation/CRC32.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/services/monitoring/Builder.h"
#include "core/transport/DravikReply.h"
#include "core/transport/DravikRequest.h"
#include "core/transport/HxFunctorBase.h"
#include "core/transport/ServingSideHooks.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QThread>
#include <QTimerEvent>

#include <algorithm>
#include <mutex>
#include <vector>

namespace HX {

std::atomic<quint64> SslSocket::lastId_{0};
std::atomic<qint32> SslSocket::m_nSocketCount{0};

namespace {

constexpr qint64 kChunkSize = 524288;
constexpr qint64 kIdleLimitSeconds = 120;

std::atomic<int> g_firstDataMs{5000};
std::atomic<int> g_idleCheckMs{60000};
std::atomic<bool> g_aboutToQuitListenerInitialized{false};

// The server chain and key are replaced by the device identity on the main thread while relay
// sockets read them on their I/O threads.
std::mutex g_serverIdentityMutex;

QList<QSslCertificate>& _srvCertChain()
{
    static QList<QSslCertificate> chain;
    return chain;
}

QSslKey& srvKeyStorage()
{
    static QSslKey key;
    return key;
}

QString hexAddress(const void* object)
{
    return QString::number(reinterpret_cast<quintptr>(object), 16);
}

QString decimalAddress(const void* object)
{
    return QString::number(reinterpret_cast<quintptr>(object));
}

Monitoring::Gauge activeConnections()
{
    Monitoring::Builder<Monitoring::Gauge> builder("tcp_active_connections");
    builder.Help("number of active connections");
    return Monitoring::Gauge(builder.create().Add({}));
}

Monitoring::Counter byteCounter(const char* name, const char* help)
{
    Monitoring::Builder<Monitoring::Counter> builder(name);
    builder.Help(help);
    return Monitoring::Counter(builder.create().Add({}));
}

void throttleSleep(qint64 ms)
{
    sleepUnlessShutdown(std::chrono::milliseconds(ms));
}

} // namespace

SslSocket::SslSocket(SslSocketMode mode, bool server, bool owned)
    : QSslSocket(nullptr), socketId_(++lastId_), mode_(mode)
{
    // Registered by name as well, for string-based queued connections of the listener.
    static const int modeTypeId = qRegisterMetaType<HX::SslSocketMode>("HX::SslSocketMode");
    Q_UNUSED(modeTypeId);

    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    setSslConfiguration(configuration);

    errorConnection_ = connect(this, &QAbstractSocket::errorOccurred, this, &SslSocket::handleSocketError);
    connect(this, &QAbstractSocket::connected, this, &SslSocket::handleConnected);
    connect(this, &QSslSocket::encrypted, this, &SslSocket::handleEncrypted);
    connect(this, &QSslSocket::modeChanged, this, &SslSocket::handleSslModeChanged);
    // Queued, so that the handler never runs inside a blocking wait; one call in the queue at a
    // time, because a blocking download emits readyRead for every few records and would
    // otherwise leave an event per emission queued until the loop runs again.
    connect(this, &QIODevice::readyRead, this, &SslSocket::queueReadyRead);
    if (mode_ == SslSocketModeDiscardOnFinish)
        connect(this, &QIODevice::readChannelFinished, this, &SslSocket::removeDataOnChannelFinished,
                Qt::QueuedConnection);

    ++m_nSocketCount;
    activeConnections().increment();

    if (!owned)
        setOwned(false);

    if (server) {
        setServerSSLConfig(this);
        firstDataTimer_.start(g_firstDataMs.load(), Qt::CoarseTimer, this);
        closeOnDisconnectConnection_ =
            connect(this, &QAbstractSocket::disconnected, this, &SslSocket::closeForTimeout, Qt::QueuedConnection);
    }

    // The first socket built after the application object ties its quit to the shutdown flag,
    // so that every blocking wait of every socket gives up when the application quits.
    if (!g_aboutToQuitListenerInitialized.load() && QCoreApplication::instance()
        && !g_aboutToQuitListenerInitialized.exchange(true))
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &setShutdownRequested);
}

SslSocket::~SslSocket()
{
    const qint32 count = --m_nSocketCount;
    try {
        activeConnections().decrement();
    } catch (const std::exception& e) {
        LOG_INFO("%1 failed to update monitoring value: %2", "~SslSocket", e.what());
    }
    notifySocketDestroyed();
    LOG_TRACE("[%1] Socket: %2 descriptor: %3. m_nSocketCount: %4", "~SslSocket", decimalAddress(this),
              static_cast<long long>(socketDescriptor()), count);
}

void SslSocket::setFunctor(HxFunctorBase* functor)
{
    functor_ = functor;
}

void SslSocket::setOwned(bool owned)
{
    if (owned)
        disconnect(this, &SslSocket::connectionTimeout, this, &QObject::deleteLater);
    else
        connect(this, &SslSocket::connectionTimeout, this, &QObject::deleteLater, Qt::UniqueConnection);
}

void SslSocket::persistent(bool on)
{
    persistent_ = on;
    if (on)
        idleTimer_.start(g_idleCheckMs.load(), Qt::CoarseTimer, this);
}

void SslSocket::setSslServerKey(const QSslKey& key)
{
    std::lock_guard<std::mutex> lock(g_serverIdentityMutex);
    srvKeyStorage() = key;
}

void SslSocket::setSslServerCertChain(const QList<QSslCertificate>& chain)
{
    std::lock_guard<std::mutex> lock(g_serverIdentityMutex);
    _srvCertChain() = chain;
}

QList<QSslCertificate> SslSocket::sslServerCertChain()
{
    std::lock_guard<std::mutex> lock(g_serverIdentityMutex);
    return _srvCertChain();
}

QSslKey SslSocket::_srvKey()
{
    std::lock_guard<std::mutex> lock(g_serverIdentityMutex);
    return srvKeyStorage();
}

void SslSocket::QAsetStaleTimerPeriods(int firstDataMs, int idleCheckMs)
{
    g_firstDataMs = firstDataMs;
    g_idleCheckMs = idleCheckMs;
}

void SslSocket::connectToHost(const QString& hostName, quint16 port, OpenMode openMode, NetworkLayerProtocol protocol)
{
    hostName_ = hostName;
    QSslSocket::connectToHost(hostName, port, openMode, protocol);
}

void SslSocket::startEnc()
{
    QList<QSslCertificate> chain;
    QSslKey key;
    {
        std::lock_guard<std::mutex> lock(g_serverIdentityMutex);
        chain = _srvCertChain();
        key = srvKeyStorage();
    }
    if (chain.isEmpty())
        LOG_FATAL("The SSL server certificate chain is empty or invalid. Please check your configuration.");
    setLocalCertificateChain(chain);
    setPrivateKey(key);
    startServerEncryption();
}

void SslSocket::ignoreSslErrors()
{
    sslErrorsIgnored_ = true;
    QSslSocket::ignoreSslErrors();
}

void SslSocket::rejectPeer(const QString& reason)
{
    abort();
    setSocketError(QAbstractSocket::SslHandshakeFailedError);
    setErrorString(reason);
}

QString SslSocket::getTransportAddrString() const
{
    if (state() != QAbstractSocket::ConnectedState)
        return QStringLiteral("Socket not connected");
    return QStringLiteral("%1:%2 <-> %3:%4")
        .arg(localAddress().toString(), QString::number(localPort()), peerAddress().toString(),
             QString::number(peerPort()));
}

bool SslSocket::waitForReadyRead(int msecs)
{
    waiting_ = true;
    int slices = msecs / 1000;
    bool result = false;
    do {
        result = QSslSocket::waitForReadyRead(1000);
        if (result)
            break;
        if (msecs != -1) {
            if (slices < 2)
                break;
            --slices;
        }
    } while (state() == QAbstractSocket::ConnectedState && !QCoreApplication::closingDown() && !isShutdownRequested());
    waiting_ = false;
    return result;
}

bool SslSocket::waitForBytesWritten(int msecs)
{
    // Waits in slices as waitForReadyRead does, so that a peer that stops reading cannot hold
    // a shutdown up for the whole time-out.
    const QDeadlineTimer deadline(msecs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(msecs));
    for (;;) {
        if (bytesToWrite() == 0 && encryptedBytesToWrite() == 0)
            return true;
        const int slice = deadline.isForever() ? 1000 : static_cast<int>(std::min<qint64>(1000, deadline.remainingTime()));
        if (QSslSocket::waitForBytesWritten(slice))
            continue;
        if (error() != QAbstractSocket::SocketTimeoutError || state() != QAbstractSocket::ConnectedState
            || deadline.hasExpired() || QCoreApplication::closingDown() || isShutdownRequested())
            return false;
    }
}

qint64 SslSocket::readRawData(void* buffer, qint64 length)
{
    char* out = static_cast<char*>(buffer);
    qint64 total = 0;
    while (total < length) {
        if (bytesAvailable() == 0 && !waitForReadyRead(ioTimeout_))
            break;
        const qint64 n = QSslSocket::read(out + total, length - total);
        if (n < 0) {
            LOG_FATAL("SslSocket::readRawData(): readRawData. error in read: %1", errorString());
            return -1;
        }
        total += n;
    }
    byteCounter("tcp_received_bytes_total", "total bytes received").increment(static_cast<double>(total));
    if (total == 0 && length != 0)
        return -1;
    return total;
}

int SslSocket::readRawDataAndWriteToFile(QIODevice& device, qint64 length, HX::CRC32* crc)
{
    if (length == 0)
        return 0;
    if (length < 0)
        return -1;
    std::vector<char> buffer(kChunkSize);
    qint64 remaining = length;
    while (remaining > 0) {
        const qint64 n = readRawData(buffer.data(), std::min(remaining, kChunkSize));
        if (n < 0)
            return static_cast<int>(n);
        if (n == 0 || device.write(buffer.data(), n) != n)
            return -1;
        if (crc)
            crc->accumulateDataToCRC32(reinterpret_cast<const unsigned char*>(buffer.data()), n);
        remaining -= n;
    }
    return 0;
}

qint64 SslSocket::writeRawData(const void* data, qint64 length)
{
    if (state() != QAbstractSocket::ConnectedState) {
        LOG_FATAL("SslSocket::writeRawData(). non-connected state: %1. exiting.", static_cast<int>(state()));
        return -1;
    }
    const char* in = static_cast<const char*>(data);
    qint64 written = 0;
    while (isOpen() && written < length) {
        // Stop between chunks once the process is shutting down.
        if (isShutdownRequested())
            break;
        const quint32 limit = bandwidthLimit_;
        QElapsedTimer stopwatch;
        qint64 chunk = kChunkSize;
        if (limit != 0) {
            stopwatch.start();
            chunk = std::min<qint64>(qint64(limit) * 1024, kChunkSize);
        }
        chunk = std::min(chunk, length - written);
        const qint64 n = writeData(in + written, chunk);
        if (n == -1 || !waitForBytesWritten(ioTimeout_))
            return written > 0 ? written : -1;
        written += n;
        if (limit != 0) {
            const qint64 budgetMs = (n / (qint64(limit) * 1024)) * 1000;
            const qint64 rest = budgetMs - stopwatch.elapsed();
            if (rest > 0)
                throttleSleep(rest);
        }
    }
    byteCounter("tcp_transmitted_bytes_total", "total bytes transsmitted").increment(static_cast<double>(written));
    return written;
}

int SslSocket::writeRawDataFromFile(QIODevice& device, qint64 length)
{
    std::vector<char> buffer(kChunkSize);
    qint64 remaining = length;
    while (remaining > 0) {
        const qint64 n = device.read(buffer.data(), std::min(remaining, kChunkSize));
        if (n <= 0)
            return -1;
        if (writeRawData(buffer.data(), n) != n)
            return -2;
        remaining -= n;
    }
    return 0;
}

int SslSocket::read(DravikReply& reply)
{
    QDataStream stream(this);
    stream.setVersion(7);
    return reply.fromStream(stream);
}

int SslSocket::read(DravikRequest& request)
{
    QDataStream stream(this);
    stream.setVersion(7);
    return request.fromStream(stream);
}

int SslSocket::write(const DravikRequest& request)
{
    LOG_TRACE("SslSocket::write(DravikRequest&) enter: socket:%1", hexAddress(this));
    if (state() != QAbstractSocket::ConnectedState) {
        LOG_FATAL("SslSocket::write(DravikRequest& request). incorrect state: %1. exiting.", static_cast<int>(state()));
        return -1;
    }
    QDataStream stream(this);
    stream.setVersion(7);
    request.toStream(stream);
    const bool sent = waitForBytesWritten(ioTimeout_);
    LOG_TRACE("SslSocket::write(DravikRequest&) exit: socket:%1", hexAddress(this));
    return sent ? DravikRequest::kSize : -1;
}

int SslSocket::write(DravikReply& reply)
{
    LOG_TRACE("SslSocket::write(DravikReply& reply) enter: socket:%1", hexAddress(this));
    if (state() != QAbstractSocket::ConnectedState) {
        LOG_FATAL("SslSocket::write(DravikReply&). incorrect state:%1. socket:%2 exiting.", static_cast<int>(state()),
                  decimalAddress(this));
        return -1;
    }
    QDataStream stream(this);
    stream.setVersion(7);
    const int size = reply.toStream(stream);
    const bool sent = waitForBytesWritten(ioTimeout_);
    LOG_TRACE("SslSocket::write(DravikReply& reply) exit: socket:%1", hexAddress(this));
    return sent ? size : -1;
}

void SslSocket::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == firstDataTimer_.timerId()) {
        firstDataTimer_.stop();
        closeForTimeout();
    } else if (event->timerId() == idleTimer_.timerId()) {
        if (currentTimeMs() / 1000 > lastIOTime_ + kIdleLimitSeconds) {
            idleTimer_.stop();
            closeForTimeout();
        }
    }
    QSslSocket::timerEvent(event);
}

void SslSocket::handleSocketError(QAbstractSocket::SocketError error)
{
    if (error == QAbstractSocket::SocketTimeoutError)
        return;
    if (error == QAbstractSocket::RemoteHostClosedError)
        LOG_DEBUG("SslSocket - QAbstractSocket::RemoteHostClosed. %1", getTransportAddrString());
    else
        LOG_DEBUG("SslSocket::handleSocketError(). Socket:%1. Error:%2. Adddr:%3", hexAddress(this), errorString(),
                  getTransportAddrString());

    Monitoring::Builder<Monitoring::Counter> builder("connection_error_total");
    builder.Help("error while creating socket connection");
    Monitoring::Counter(builder.create().Add({{"peer_address", peerAddress().toString().toStdString()},
                                              {"host_name", hostName_.toStdString()},
                                              {"error", errorString().toStdString()}}))
        .increment();

    closeIfServerSocket();
}

void SslSocket::closeIfServerSocket()
{
    if (servingSideFunctor() != functor_ || bytesAvailable() > 0)
        return;
    if (!disconnect(errorConnection_))
        LOG_DEBUG("Unable to disconnect from socket error callbacks.");
    close();
}

void SslSocket::handleConnected()
{
    LOG_TRACE("SslSocket::handleConnected");
}

void SslSocket::handleEncrypted()
{
    Monitoring::Builder<Monitoring::Counter> builder("connection_encrypted_total");
    builder.Help("error while creating socket connection");
    Monitoring::Counter(builder.create().Add(
                            {{"peer_address", peerAddress().toString().toStdString()}, {"host_name", hostName_.toStdString()}}))
        .increment();
    LOG_TRACE("SslSocket::handleEncrypted");
}

void SslSocket::handleSslModeChanged(QSslSocket::SslMode mode)
{
    LOG_TRACE("SslSocket::handleSslModeChanged: %1", static_cast<int>(mode));
}

bool SslSocket::updateLastIOTimeAndTimer()
{
    lastIOTime_ = currentTimeMs() / 1000;
    if (bytesAvailable() == 0 || waiting_)
        return false;
    disconnect(closeOnDisconnectConnection_);
    firstDataTimer_.stop();
    return true;
}

void SslSocket::queueReadyRead()
{
    if (readyReadQueued_)
        return;
    readyReadQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            readyReadQueued_ = false;
            handleReadyRead();
        },
        Qt::QueuedConnection);
}

void SslSocket::handleReadyRead()
{
    if (updateLastIOTimeAndTimer() && functor_)
        (*functor_)(1, this);
}

void SslSocket::removeDataOnChannelFinished()
{
    updateLastIOTimeAndTimer();
    const qint64 available = bytesAvailable();
    if (available > 0) {
        readAll();
        LOG_TRACE("[%1] Removed %2 bytes from the finished channel, socketId: %3", "removeDataOnChannelFinished",
                  available, socketId_);
    }
}

void SslSocket::closeForTimeout()
{
    LOG_TRACE("[%1] Closing stale socket %2 id=%3 descriptor %4", "closeForTimeout", decimalAddress(this), socketId_,
              static_cast<long long>(socketDescriptor()));
    close();
    Q_EMIT connectionTimeout();
    disconnect();
}

void setServerSSLConfig(QSslSocket* socket)
{
    static const QStringList acceptedCipherNames = {
        QStringLiteral("ECDHE-ECDSA-AES128-GCM-SHA256"), QStringLiteral("ECDHE-RSA-AES128-GCM-SHA256"),
        QStringLiteral("ECDHE-ECDSA-AES256-GCM-SHA384"), QStringLiteral("ECDHE-RSA-AES256-GCM-SHA384"),
        QStringLiteral("ECDHE-ECDSA-CHACHA20-POLY1305"), QStringLiteral("ECDHE-RSA-CHACHA20-POLY1305"),
    };
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    QList<QSslCipher> ciphers;
    for (const QSslCipher& cipher : QSslConfiguration::supportedCiphers())
        if (acceptedCipherNames.contains(cipher.name()))
            ciphers.append(cipher);
    configuration.setCiphers(ciphers);
    socket->setSslConfiguration(configuration);
}

} // namespace HX
