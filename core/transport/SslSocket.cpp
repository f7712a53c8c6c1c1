/*
 * Carries traffic over a TLS socket in one of two ways: through QSslSocket itself or, once
 * connectToHostDirect() has set direct_, through a TlsChannel on a plain descriptor with its own
 * buffers. The I/O overrides branch on direct_, so the bulk transfer code above them serves both.
 * In direct mode unread plaintext sits first in directIn_ and then inside the channel, unsent
 * bytes sit in directOut_, and reads and writes keep that order. Blocking waits run in slices of
 * about a second and watch the shutdown flag. On the serving side, timers close silent sockets and
 * queued readyRead calls run the functor.
 */
#include "core/transport/SslSocket.h"

#include "core/foundation/CRC32.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/services/monitoring/Builder.h"
#include "core/transport/DravikReply.h"
#include "core/transport/DravikRequest.h"
#include "core/transport/HxFunctorBase.h"
#include "core/transport/ServingSideHooks.h"
#include "core/transport/TcpConnect.h"
#include "core/transport/TlsChannel.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostInfo>
#include <QSignalBlocker>
#include <QSocketNotifier>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace HX {

// Incremented before use in the constructor, so ids start at 1.
std::atomic<quint64> SslSocket::lastId_{0};
std::atomic<qint32> SslSocket::m_nSocketCount{0};

namespace {

constexpr qint64 kChunkSize = 524288;
constexpr qint64 kIdleLimitSeconds = 120;
// Direct mode: what one readiness notification takes off the channel, and how much unread
// plaintext may pile up before the socket stops reading (as Qt's read buffer would).
constexpr qint64 kDirectReadStep = 65536;
// The limit is tested before a read step, not after it: with 1048575 unread bytes
// handleDirectReadable() still takes up to 65536 more, so the buffer can pass this figure by
// almost one step.
constexpr qint64 kDirectReadLimit = 1 << 20;

// Atomic because sockets on different threads read these periods while QAsetStaleTimerPeriods()
// may be changing them.
std::atomic<int> g_firstDataMs{5000};
std::atomic<int> g_idleCheckMs{60000};
std::atomic<bool> g_aboutToQuitListenerInitialized{false};

// The server chain and key are replaced by the device identity on the main thread while relay
// sockets read them on their I/O threads.
std::mutex g_serverIdentityMutex;

// Hold g_serverIdentityMutex for as long as the returned reference is in use; the same goes for
// srvKeyStorage(). Being function-local, the two objects are built on first use and do not depend
// on the order in which static objects are initialized.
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

// Sums chunks into a CRC on a thread of its own, one chunk at a time and in order: sum() waits
// for the chunk before, so that the buffer used two chunks ago is free again when it returns.
// The destructor waits for the last chunk.
class ChunkSummer {
public:
    explicit ChunkSummer(HX::CRC32* crc)
        : m_crc(crc), m_thread([this] { run(); })
    {
    }
    ~ChunkSummer()
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_idle.wait(lock, [this] { return !m_busy; });
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    void sum(const char* data, qint64 length)
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Waiting here for the previous chunk keeps the CRC in stream order and guarantees
            // that m_data and m_length are not replaced while run() is still using them.
            m_idle.wait(lock, [this] { return !m_busy; });
            m_data = data;
            m_length = length;
            m_busy = true;
        }
        m_wake.notify_one();
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_busy || m_stop; });
            // Work is tested before the stop flag, so a chunk that was handed over is summed even
            // if a stop request is already set.
            if (!m_busy)
                return;
            // The sum runs without the lock, so the reading thread can take the mutex meanwhile.
            // The fields it uses stay put because sum() does not touch them while m_busy is set.
            lock.unlock();
            m_crc->accumulateDataToCRC32(reinterpret_cast<const unsigned char*>(m_data), m_length);
            lock.lock();
            m_busy = false;
            m_idle.notify_one();
        }
    }

    HX::CRC32* m_crc;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    const char* m_data = nullptr;
    qint64 m_length = 0;
    bool m_busy = false;
    bool m_stop = false;
    // Must stay the last member: members are initialized in declaration order and the thread
    // starts at once, so run() needs the mutex, the conditions and the flags to exist already.
    std::thread m_thread;
};

} // namespace

// Both roles begin with the TLS 1.2 or later default configuration; a server socket then has it
// replaced by setServerSSLConfig(). A socket that is not owned deletes itself after
// connectionTimeout, so its creator must not delete it as well or keep a pointer past that signal.
SslSocket::SslSocket(SslSocketMode mode, bool server, bool owned)
    : QSslSocket(nullptr), socketId_(++lastId_), mode_(mode)
{
    // Registered by name as well, for string-based queued connections of the listener.
    static const int modeTypeId = qRegisterMetaType<HX::SslSocketMode>("HX::SslSocketMode");
    Q_UNUSED(modeTypeId);

    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    setSslConfiguration(configuration);

    // The connection is kept so that closeIfServerSocket() can cut just this handler before it
    // closes the socket.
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
        // A peer that connects and then sends nothing is closed when this timer fires, and one
        // that leaves before sending is closed through the queued disconnected() below. The first
        // data handled by updateLastIOTimeAndTimer() cancels both.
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
    if (direct_) {
        // Nothing connected to this socket may run while it is being destroyed.
        const QSignalBlocker quiet(this);
        closeDirect();
    }
    const qint32 count = --m_nSocketCount;
    // An exception that left a destructor would end the process, so a failure to update the gauge
    // is logged and dropped.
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
    // Being unowned is expressed purely as the connection from connectionTimeout to deleteLater.
    // The unique connection type makes repeated calls with false harmless: one emission still
    // leads to one slot call.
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
    // A chain and its key are stored by two separate calls, each under its own lock. A startEnc()
    // on another thread that falls between them therefore reads the new half with the old one, so
    // callers replacing the identity have to order the two calls against new handshakes.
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
    // The copy for the return value is made before the lock is released, so the caller gets a list
    // it can read freely while the stored chain is being replaced.
    std::lock_guard<std::mutex> lock(g_serverIdentityMutex);
    return _srvCertChain();
}

QSslKey SslSocket::_srvKey()
{
    std::lock_guard<std::mutex> lock(g_serverIdentityMutex);
    return srvKeyStorage();
}

// Timers that are already running keep their period; the new values count for sockets built, or
// made persistent, afterwards.
void SslSocket::QAsetStaleTimerPeriods(int firstDataMs, int idleCheckMs)
{
    g_firstDataMs = firstDataMs;
    g_idleCheckMs = idleCheckMs;
}

void SslSocket::connectToHost(const QString& hostName, quint16 port, OpenMode openMode, NetworkLayerProtocol protocol)
{
    // Remembered because the error and encryption counters use the host name as a label.
    hostName_ = hostName;
    QSslSocket::connectToHost(hostName, port, openMode, protocol);
}

void SslSocket::startEnc()
{
    QList<QSslCertificate> chain;
    QSslKey key;
    {
        // Both halves are copied under one lock, and the handshake is started after it is
        // released, so that other sockets do not wait for the TLS setup.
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

void SslSocket::ignoreSslErrors(const QList<QSslError>& errors)
{
    ignoredErrors_ = errors;
    QSslSocket::ignoreSslErrors(errors);
}

void SslSocket::rejectPeer(const QString& reason)
{
    // The connection is dropped first and the reason set afterwards, so that whatever the closing
    // does to the error fields, the caller finds the rejection in them.
    abort();
    setSocketError(QAbstractSocket::SslHandshakeFailedError);
    setErrorString(reason);
}

QString SslSocket::getTransportAddrString() const
{
    if (state() != QAbstractSocket::ConnectedState)
        return QStringLiteral("Socket not connected");
    // One arg() call replaces the four places in a single pass. With chained calls, an IPv6
    // address with a numeric scope such as fe80::1%2 would bring in a new %2, which the next call
    // would fill.
    return QStringLiteral("%1:%2 <-> %3:%4")
        .arg(localAddress().toString(), QString::number(localPort()), peerAddress().toString(),
             QString::number(peerPort()));
}

// Waits in whole slices of 1000 ms. With 5000 there are five tries, the last one ending at slices
// == 1; with 500 there is still one full slice, so a time-out below a second is rounded up. The
// value -1 waits until data comes, the connection ends or the process shuts down.
bool SslSocket::waitForReadyRead(int msecs)
{
    // While this is set, updateLastIOTimeAndTimer() reports no data, so a queued ready-read call
    // that gets to run during the wait does not start the functor on bytes the waiting caller
    // expects.
    waiting_ = true;
    int slices = msecs / 1000;
    bool result = false;
    do {
        result = direct_ ? waitForDirectData(1000) : QSslSocket::waitForReadyRead(1000);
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
        // Both buffers count: in Qt's mode plaintext may already have been encrypted and yet not
        // have reached the network.
        if (bytesToWrite() == 0 && encryptedBytesToWrite() == 0)
            return true;
        // A time-out of 2500 gives slices of about 1000, 1000 and 500 ms. Progress within a slice
        // does not extend the deadline.
        const int slice = deadline.isForever() ? 1000 : static_cast<int>(std::min<qint64>(1000, deadline.remainingTime()));
        if (direct_ ? flushDirect(slice) : QSslSocket::waitForBytesWritten(slice))
            continue;
        // Only an expired slice on a live connection is worth another try. Any other error, a lost
        // connection, the overall deadline or a shutdown ends the wait, with bytes possibly still
        // queued.
        if (error() != QAbstractSocket::SocketTimeoutError || state() != QAbstractSocket::ConnectedState
            || deadline.hasExpired() || QCoreApplication::closingDown() || isShutdownRequested())
            return false;
    }
}

// Sets the slowest rate readRawData() accepts and starts a new measurement. A zero or negative
// value for either argument turns the check off. It also clears crawled_, which otherwise stays
// set and makes later reads return without reading.
void SslSocket::setProgressFloor(qint64 bytesPerSecond, int windowMs)
{
    floorBytesPerSecond_ = std::max<qint64>(0, bytesPerSecond);
    floorWindowMs_ = std::max(0, windowMs);
    windowWaitedMs_ = 0;
    windowBytes_ = 0;
    crawled_ = false;
}

// Reads until length bytes are there, a wait fails or the transfer is found too slow. A partial
// count is returned as it is, so callers must compare it with what they asked for; nothing at all
// gives -1, and 0 is returned just for a length of 0.
qint64 SslSocket::readRawData(void* buffer, qint64 length)
{
    char* out = static_cast<char*>(buffer);
    qint64 total = 0;
    while (total < length && !crawled_) {
        if (bytesAvailable() == 0) {
            QElapsedTimer waited;
            waited.start();
            const bool ready = waitForReadyRead(ioTimeout_);
            // Counts the time spent waiting for the peer and nothing else, so a slow disk or a
            // busy caller between two reads does not make the peer look slow.
            windowWaitedMs_ += waited.elapsed();
            if (!ready)
                break;
        }
        const qint64 n = QSslSocket::read(out + total, length - total);
        if (n < 0) {
            LOG_FATAL("SslSocket::readRawData(): readRawData. error in read: %1", errorString());
            return -1;
        }
        total += n;
        windowBytes_ += n;
        // For example, with a floor of 10240 bytes/s and a window of 30000 ms, a stretch with
        // 30000 ms of waiting needs 307200 bytes. With 200000 the products are 200000000 against
        // 307200000, so the transfer has crawled; with 310000 the counters restart from zero.
        if (floorBytesPerSecond_ > 0 && floorWindowMs_ > 0) {
            // A stretch that is at the floor so far ends here: a crawl is measured from the
            // last moment the transfer was on time, so a fast start cannot cover it.
            if (windowBytes_ * 1000 >= floorBytesPerSecond_ * windowWaitedMs_) {
                windowWaitedMs_ = 0;
                windowBytes_ = 0;
            } else if (windowWaitedMs_ >= floorWindowMs_) {
                // Ends the loop after this pass. The bytes read so far are still returned, and the
                // error set here explains the short count.
                crawled_ = true;
                setSocketError(QAbstractSocket::SocketTimeoutError);
                setErrorString(QStringLiteral("sent %1 bytes in %2 s, below %3 KiB/s")
                                   .arg(windowBytes_)
                                   .arg(windowWaitedMs_ / 1000)
                                   .arg(floorBytesPerSecond_ / 1024));
            }
        }
    }
    byteCounter("tcp_received_bytes_total", "total bytes received").increment(static_cast<double>(total));
    if (total == 0 && length != 0)
        return -1;
    return total;
}

// Returns 0 when the full length has been written and -1 otherwise. The device then keeps what was
// written, so it can hold a valid beginning of the data after a failure.
int SslSocket::readRawDataAndWriteToFile(QIODevice& device, qint64 length, HX::CRC32* crc)
{
    if (length == 0)
        return 0;
    if (length < 0)
        return -1;
    // With a CRC over more than one chunk, each chunk is summed on a helper thread while the
    // next one is read into the other buffer: the sum costs as much as the transfer itself.
    // Declared before the summer, so that they outlive its last chunk.
    std::vector<char> buffers[2];
    std::unique_ptr<ChunkSummer> summer;
    // The caller may use the CRC only after this method has returned: leaving it destroys the
    // summer, which waits for the last chunk and joins the thread.
    if (crc && length > kChunkSize)
        summer = std::make_unique<ChunkSummer>(crc);
    buffers[0].resize(kChunkSize);
    if (summer)
        buffers[1].resize(kChunkSize);
    int current = 0;
    qint64 remaining = length;
    while (remaining > 0) {
        // A transfer whose data keeps coming never waits, so the waits' own shutdown check is
        // not enough: stop between chunks. What is written stays, and the next run resumes.
        if (isShutdownRequested())
            return -1;
        char* buffer = buffers[current].data();
        // A length of 1300000 is read as 524288, 524288 and 251424 bytes.
        const qint64 wanted = std::min(remaining, kChunkSize);
        const qint64 n = readRawData(buffer, wanted);
        if (n < 0)
            return static_cast<int>(n);
        // A chunk the device did not take in full is not summed, so the CRC covers just the chunks
        // that were written whole.
        if (n == 0 || device.write(buffer, n) != n)
            return -1;
        if (summer) {
            summer->sum(buffer, n);
            // Switches to the buffer that was handed over one chunk earlier; it is free because
            // sum() has just waited for that chunk to finish.
            current ^= 1;
        } else if (crc) {
            crc->accumulateDataToCRC32(reinterpret_cast<const unsigned char*>(buffer), n);
        }
        remaining -= n;
        // A short chunk means its wait ran out: what came is kept, and that one wait is the
        // time-out, not a second one for the rest.
        if (n < wanted)
            return -1;
    }
    return 0;
}

// Sends in chunks, and counts a chunk once it has left the buffers. The result can be shorter than
// length, after a shutdown or a failed wait, and is -1 if the first chunk already failed, so
// callers compare it with length.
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
        // Read anew for each chunk, so a changed limit takes effect within a running transfer.
        // Zero means unlimited.
        const quint32 limit = bandwidthLimit_;
        QElapsedTimer stopwatch;
        qint64 chunk = kChunkSize;
        if (limit != 0) {
            stopwatch.start();
            // The limit counts units of 1024 bytes per second: with 100 a chunk is 102400 bytes,
            // one second's worth, and the rest of that second is slept away. Small chunks spread
            // the traffic instead of sending 524288 bytes at once and pausing for long.
            chunk = std::min<qint64>(qint64(limit) * 1024, kChunkSize);
        }
        chunk = std::min(chunk, length - written);
        // Calls the device-level function directly; in direct mode it accepts the whole chunk and
        // queues what the channel does not take, which is why the wait that follows decides
        // whether the chunk was sent.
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

// Tells the two sides apart by result: -1 when the source ends early or cannot be read, -2 when
// the socket did not take the block in full, be it through an error or a shutdown.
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
    // A fixed stream version keeps the encoding independent of the Qt release in use. The other
    // read and the two write overloads use the same number, so a change has to be made in all four
    // and on the peer.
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
    // Streaming merely fills the socket's buffer; success is reported after this wait, when
    // nothing is left to send.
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
    // The timer fires repeatedly until stopped, so it is stopped before the close. A stopped
    // QBasicTimer has id 0, which no running timer uses, so an inactive one cannot match here.
    if (event->timerId() == firstDataTimer_.timerId()) {
        firstDataTimer_.stop();
        closeForTimeout();
    } else if (event->timerId() == idleTimer_.timerId()) {
        // Both sides are in seconds. With the last I/O at second 1000, a check at 1120 leaves the
        // socket open and one at 1121 closes it; with the default 60000 ms between checks the
        // close can come about a minute after the limit.
        if (currentTimeMs() / 1000 > lastIOTime_ + kIdleLimitSeconds) {
            idleTimer_.stop();
            closeForTimeout();
        }
    }
    QSslSocket::timerEvent(event);
}

void SslSocket::handleSocketError(QAbstractSocket::SocketError error)
{
    // The sliced waits can raise this error once per slice without data on a connection that is
    // still good. Handling it would count an error about every second and could close a serving
    // socket in the middle of a wait.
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
    // Applies to sockets that carry the serving side's functor. Unread bytes postpone the close,
    // because closing would discard a request that arrived just before the error.
    if (servingSideFunctor() != functor_ || bytesAvailable() > 0)
        return;
    // Cut before closing, so that an error raised by close() does not lead back into
    // handleSocketError().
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

// Returns true when the functor should run: bytes are there and no blocking read is waiting for
// them. At that point the first-data timer and the close on disconnect are given up, so from the
// first request on, the end of the connection no longer closes the socket through
// closeForTimeout().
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
            // Cleared before the handler runs, so that data arriving while the functor works
            // queues a further call instead of being missed.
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
    // Comes before the draining because it looks at bytesAvailable(): with the bytes already gone
    // it would leave the first-data timer running.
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
    // The order matters. Listeners get connectionTimeout after the socket is closed, and only then
    // are the connections cut; cutting them first would lose the signal, and with it the
    // deleteLater() that frees an unowned socket.
    close();
    Q_EMIT connectionTimeout();
    disconnect();
}

// ---- Direct mode --------------------------------------------------------------------------

bool SslSocket::supportsDirect(const QSslConfiguration& configuration, QString* why)
{
    return TlsChannel::supports(configuration, why);
}

namespace {

bool stopWaiting(const QDeadlineTimer& deadline)
{
    return isShutdownRequested() || QCoreApplication::closingDown() || deadline.hasExpired();
}

// Waits in steps of at most a second for the connect to finish: the poll's result, 0 when the
// deadline passed or the process is ending first.
int waitUntilWritable(int candidate, const QDeadlineTimer& deadline)
{
    pollfd entry{candidate, POLLOUT, 0};
    int ready = 0;
    while (ready == 0) {
        if (stopWaiting(deadline))
            break;
        entry.revents = 0;
        // The deadline must be a finite one: a QDeadlineTimer that lasts forever has a remaining
        // time of -1, which poll() would take as waiting without limit. connectToHostDirect()
        // ensures this by clamping its time-out to zero or more.
        ready = ::poll(&entry, 1, int(std::min<qint64>(1000, deadline.remainingTime())));
        // A signal interrupted the poll; treating that as an empty step goes round again with the
        // time that is left.
        if (ready < 0 && errno == EINTR)
            ready = 0;
    }
    return ready;
}

// Outcome of the connect attempts. On success the descriptor belongs to the receiver; on failure
// the descriptors tried have been closed and lastError holds the errno value of the latest
// attempt.
struct TcpAttempt {
    int descriptor = -1; // connected, or -1
    int lastError = ECONNREFUSED;
    bool timedOut = false;
};

// The addresses in turn until one takes the connection; a wait that runs out ends the turn.
TcpAttempt connectToFirstAddress(const QList<QHostAddress>& addresses, quint16 port, const QDeadlineTimer& deadline)
{
    TcpAttempt attempt;
    for (const QHostAddress& address : addresses) {
        int error = 0;
        const int candidate = startTcpConnect(address, port, &error);
        if (candidate < 0) {
            attempt.lastError = error;
            continue;
        }
        const int ready = waitUntilWritable(candidate, deadline);
        // The error is taken into result before the descriptor is closed, since close() may
        // overwrite errno.
        const int result = ready > 0 ? tcpConnectResult(candidate) : (ready < 0 ? errno : ETIMEDOUT);
        if (result == 0) {
            attempt.descriptor = candidate;
            return attempt;
        }
        ::close(candidate);
        attempt.lastError = result;
        // The deadline is shared by the addresses, so once it has run out the remaining ones would
        // have no time either. A shutdown during the wait ends here as well and is reported as a
        // time-out.
        if (ready == 0) {
            attempt.timedOut = true;
            return attempt;
        }
    }
    return attempt;
}

enum class HandshakeEnd { Done, Failed, TimedOut, WaitFailed };

HandshakeEnd runHandshake(TlsChannel& channel, int handshakeMs)
{
    // The handshake has a time budget of its own, starting now; time left over from connecting is
    // not added.
    const QDeadlineTimer deadline(std::max(0, handshakeMs));
    for (;;) {
        const TlsChannel::Status status = channel.handshake();
        if (status == TlsChannel::Status::Ok)
            return HandshakeEnd::Done;
        if (status != TlsChannel::Status::WantRead && status != TlsChannel::Status::WantWrite)
            return HandshakeEnd::Failed;
        if (stopWaiting(deadline))
            return HandshakeEnd::TimedOut;
        // A slice that merely times out goes round again and retries the handshake, and the
        // deadline test above ends the loop. Just a failed wait leaves from here.
        if (channel.wait(status, int(std::min<qint64>(1000, deadline.remainingTime()))) == TlsChannel::Wait::Failed)
            return HandshakeEnd::WaitFailed;
    }
}

} // namespace

// Does lookup, connect and TLS handshake before it returns, emitting the signals a QSslSocket
// would on the way. Handlers of those signals may close this socket, so channel_ is tested again
// after such points before it is used.
bool SslSocket::connectToHostDirect(const QString& hostName, quint16 port, int connectMs, int handshakeMs)
{
    // closeDirect() leaves direct_ set, so an object that has tried a direct connection before is
    // refused here even when it is closed again.
    if (state() != QAbstractSocket::UnconnectedState || direct_ || isOpen()) {
        setErrorString(QStringLiteral("The socket is already in use"));
        return false;
    }
    direct_ = true;
    directErrors_.clear();
    directPeerChain_.clear();
    directCipher_ = QSslCipher();
    directProtocol_ = QSsl::UnknownProtocol;
    hostName_ = hostName;
    setPeerName(hostName);
    // Starts before the lookup, so lookup and connect share connectMs: with 10000 ms and a lookup
    // of 3000 ms, about 7000 ms remain for the addresses together.
    const QDeadlineTimer connectDeadline(std::max(0, connectMs));

    setDirectState(QAbstractSocket::HostLookupState);
    const QList<QHostAddress> addresses = resolveForDirect(hostName, connectMs);
    if (addresses.isEmpty())
        return failDirect(QAbstractSocket::HostNotFoundError,
                          errorString().isEmpty() ? QStringLiteral("Host not found") : errorString());

    setDirectState(QAbstractSocket::ConnectingState);
    const TcpAttempt tcp = connectToFirstAddress(addresses, port, connectDeadline);
    if (tcp.descriptor < 0) {
        if (tcp.timedOut)
            return failDirect(QAbstractSocket::SocketTimeoutError, QStringLiteral("Socket operation timed out"));
        return failDirect(socketErrorForErrno(tcp.lastError), socketErrorText(tcp.lastError));
    }

    // Filled in before connected() is emitted, so that its handlers can already read both
    // addresses.
    const TcpEnds ends = tcpEndsOf(tcp.descriptor);
    setLocalAddress(ends.localAddress);
    setLocalPort(ends.localPort);
    setPeerAddress(ends.peerAddress);
    setPeerPort(ends.peerPort);
    channel_ = std::make_unique<TlsChannel>();
    const bool prepared =
        channel_->start(tcp.descriptor, sslConfiguration(), peerVerifyName().isEmpty() ? hostName : peerVerifyName());
    // The QIODevice version is called because QAbstractSocket's own engine has no part in this
    // connection. Unbuffered mode makes reads go to readData() without another copy in QIODevice's
    // buffer.
    QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    setDirectState(QAbstractSocket::ConnectedState);
    Q_EMIT connected();
    if (!channel_)
        return false;
    // Looked at only now, so that a failed TLS setup is reported after connected(), as a handshake
    // failure is.
    if (!prepared)
        return failDirect(QAbstractSocket::SslInternalError, channel_->errorString());

    switch (runHandshake(*channel_, handshakeMs)) {
    case HandshakeEnd::Done:
        break;
    case HandshakeEnd::Failed:
        return failDirect(QAbstractSocket::SslHandshakeFailedError, channel_->errorString());
    case HandshakeEnd::TimedOut:
        return failDirect(QAbstractSocket::SocketTimeoutError, QStringLiteral("Socket operation timed out"));
    case HandshakeEnd::WaitFailed:
        return failDirect(QAbstractSocket::SslHandshakeFailedError, QStringLiteral("Error during SSL handshake"));
    }

    // Copied out of the channel so that the certificate, cipher and protocol getters still answer
    // after the channel has gone.
    directPeerChain_ = channel_->peerCertificateChain();
    directCipher_ = channel_->sessionCipher();
    directProtocol_ = channel_->sessionProtocol();
    directErrors_ = channel_->peerVerificationErrors();
    if (!directErrors_.isEmpty()) {
        // Handlers may call ignoreSslErrors(), which the check below then sees, or drop the
        // connection. In the latter case channel_ is empty and the method returns without
        // overwriting the reason they set.
        Q_EMIT sslErrors(directErrors_);
        if (!channel_)
            return false;
        if (!directErrorsAccepted(directErrors_))
            return failDirect(QAbstractSocket::SslHandshakeFailedError, directErrors_.first().errorString());
    }
    Q_EMIT modeChanged(QSslSocket::SslClientMode);
    Q_EMIT encrypted();
    // A judge may have dropped the connection.
    if (!channel_ || state() != QAbstractSocket::ConnectedState)
        return false;

    // Created after the handshake so that handleDirectReadable() cannot take records from the
    // channel while the handshake is still using it.
    directNotifier_ = new QSocketNotifier(channel_->descriptor(), QSocketNotifier::Read, this);
    connect(directNotifier_, &QSocketNotifier::activated, this, &SslSocket::handleDirectReadable);
    return true;
}

// Qt's resolver, with this thread waiting in short steps so that the deadline and the shutdown
// flag end the wait.
QList<QHostAddress> SslSocket::resolveForDirect(const QString& hostName, int msecs)
{
    const QHostAddress literal(hostName);
    // A numeric address needs no lookup and is returned as the one candidate.
    if (!literal.isNull())
        return {literal};
    const QDeadlineTimer deadline(std::max(0, msecs));
    QList<QHostAddress> found;
    QString failure;
    bool done = false;
    QEventLoop loop;
    const int lookupId = QHostInfo::lookupHost(hostName, &loop, [&](const QHostInfo& info) {
        done = true;
        found = info.addresses();
        if (info.error() != QHostInfo::NoError)
            failure = info.errorString();
        loop.quit();
    });
    QTimer tick;
    // The loop notices an expired deadline or a shutdown at the next tick, so it can overrun by
    // about 100 ms.
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (deadline.hasExpired() || isShutdownRequested() || QCoreApplication::closingDown())
            loop.quit();
    });
    tick.start();
    // Skipped if the result is already there, since a quit() before exec() would be lost. While
    // the loop runs, other events of this thread are delivered too, including queued slots of this
    // socket; just user input is held back.
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!done) {
        // The callback holds references to locals of this method, so the lookup is cancelled
        // before they go out of scope.
        QHostInfo::abortHostLookup(lookupId);
        failure = QStringLiteral("Host lookup timed out");
    }
    if (found.isEmpty())
        setErrorString(failure.isEmpty() ? QStringLiteral("Host not found") : failure);
    return found;
}

// Reports first and closes afterwards, so that handlers of errorOccurred still see the connection
// as it was. The constant false lets callers fail with a single return statement.
bool SslSocket::failDirect(QAbstractSocket::SocketError error, const QString& text)
{
    setSocketError(error);
    setErrorString(text);
    Q_EMIT errorOccurred(error);
    closeDirect();
    // Closing clears nothing the caller reads, but a handler may have changed them.
    setSocketError(error);
    setErrorString(text);
    return false;
}

void SslSocket::setDirectState(QAbstractSocket::SocketState newState)
{
    if (state() == newState)
        return;
    // setSocketState() changes the state without a signal, so the signal is emitted here, and the
    // test above keeps it to real changes.
    setSocketState(newState);
    Q_EMIT stateChanged(newState);
}

bool SslSocket::directErrorsAccepted(const QList<QSslError>& errors) const
{
    if (sslErrorsIgnored_)
        return true;
    // One unlisted error rejects the peer. A listed error without a certificate matches that error
    // code for whichever certificate it concerns; one with a certificate matches just that
    // certificate.
    for (const QSslError& error : errors) {
        const bool listed = std::any_of(ignoredErrors_.begin(), ignoredErrors_.end(), [&](const QSslError& ignored) {
            return ignored.error() == error.error()
                && (ignored.certificate().isNull() || ignored.certificate() == error.certificate());
        });
        if (!listed)
            return false;
    }
    return true;
}

void SslSocket::compactDirectIn()
{
    if (directInPos_ >= directIn_.size()) {
        directIn_.clear();
        directInPos_ = 0;
    } else if (directInPos_ > kDirectReadStep) {
        // Consumed bytes are cut from the front once more than 65536 have piled up, so a run of
        // small reads does not edit the buffer each time. Code that uses directIn_ must therefore
        // skip the first directInPos_ bytes.
        directIn_.remove(0, directInPos_);
        directInPos_ = 0;
    }
}

// Plaintext already decrypted inside OpenSSL moves to our buffer, so that the next read of the
// channel processes a new record.
void SslSocket::takePendingPlaintext()
{
    const qint64 pending = channel_ ? channel_->pendingPlaintext() : 0;
    if (pending <= 0)
        return;
    compactDirectIn();
    const qsizetype start = directIn_.size();
    // The buffer grows first so that the channel can write straight into it, and is then trimmed
    // to what came: 100 bytes held and 500 pending give 600 if the read delivers them all.
    directIn_.resize(start + pending);
    TlsChannel::Status status = TlsChannel::Status::Ok;
    const qint64 got = channel_->read(directIn_.data() + start, pending, &status);
    directIn_.resize(start + std::max<qint64>(0, got));
}

// One slice of a blocking read wait: true once more plaintext is available than before. The
// new record stays inside OpenSSL, so that the read after the wait takes it straight from there.
bool SslSocket::waitForDirectData(int msecs)
{
    if (!channel_ || state() != QAbstractSocket::ConnectedState)
        return false;
    // Empties the channel's decrypted data into directIn_ first. Otherwise the peek below would
    // report those old bytes as news and the wait would end without anything having arrived.
    takePendingPlaintext();
    const QDeadlineTimer deadline(std::max(0, msecs));
    for (;;) {
        TlsChannel::Status status = TlsChannel::Status::Ok;
        // A descriptor that is ready need not hold a complete TLS record, so readiness just leads
        // to another peek; success is a peek that finds plaintext.
        if (channel_->peek(&status) > 0) {
            lastIOTime_ = currentTimeMs() / 1000;
            Q_EMIT readyRead();
            return true;
        }
        if (status == TlsChannel::Status::Closed) {
            dropDirect(QAbstractSocket::RemoteHostClosedError, channel_->errorString(), true);
            return false;
        }
        if (status == TlsChannel::Status::Failed) {
            failDirectIo(channel_->errorString());
            return false;
        }
        const TlsChannel::Wait waited = channel_->wait(status, int(std::max<qint64>(0, deadline.remainingTime())));
        if (waited == TlsChannel::Wait::Failed) {
            failDirectIo(QStringLiteral("Cannot wait on the socket"));
            return false;
        }
        if (waited == TlsChannel::Wait::TimedOut) {
            // The connection stays up after a time-out. The callers that wait in slices recognise
            // this error and go on with the next slice.
            setSocketError(QAbstractSocket::SocketTimeoutError);
            setErrorString(QStringLiteral("Socket operation timed out"));
            Q_EMIT errorOccurred(QAbstractSocket::SocketTimeoutError);
            return false;
        }
    }
}

// One slice of a blocking write wait: true once the channel took some of what is pending.
bool SslSocket::flushDirect(int msecs)
{
    if (!channel_ || state() != QAbstractSocket::ConnectedState)
        return false;
    const QDeadlineTimer deadline(std::max(0, msecs));
    while (!directOut_.isEmpty()) {
        TlsChannel::Status status = TlsChannel::Status::Ok;
        const qint64 n = channel_->write(directOut_.constData(), directOut_.size(), &status);
        // Progress is enough for success, because waitForBytesWritten() calls again until the
        // queue is empty. With 1000 bytes queued and 400 taken, 600 remain at the front for the
        // next round.
        if (n > 0) {
            directOut_.remove(0, n);
            lastIOTime_ = currentTimeMs() / 1000;
            Q_EMIT bytesWritten(n);
            return true;
        }
        if (status == TlsChannel::Status::Failed || status == TlsChannel::Status::Closed) {
            failDirectIo(channel_->errorString());
            return false;
        }
        const TlsChannel::Wait waited = channel_->wait(status, int(std::max<qint64>(0, deadline.remainingTime())));
        if (waited == TlsChannel::Wait::Failed) {
            failDirectIo(QStringLiteral("Cannot wait on the socket"));
            return false;
        }
        if (waited == TlsChannel::Wait::TimedOut) {
            setSocketError(QAbstractSocket::SocketTimeoutError);
            setErrorString(QStringLiteral("Socket operation timed out"));
            Q_EMIT errorOccurred(QAbstractSocket::SocketTimeoutError);
            return false;
        }
    }
    return true;
}

qint64 SslSocket::readData(char* data, qint64 maxlen)
{
    if (!direct_)
        return QSslSocket::readData(data, maxlen);
    // Buffered bytes are older than those in the channel, so they have to be handed out first.
    qint64 n = std::min<qint64>(maxlen, directBuffered());
    if (n > 0) {
        std::memcpy(data, directIn_.constData() + directInPos_, size_t(n));
        directInPos_ += n;
        compactDirectIn();
    }
    // The rest comes straight from the channel into the caller's buffer.
    while (n < maxlen && channel_) {
        TlsChannel::Status status = TlsChannel::Status::Ok;
        const qint64 got = channel_->read(data + n, maxlen - n, &status);
        if (got > 0) {
            n += got;
            continue;
        }
        if (status == TlsChannel::Status::Closed || status == TlsChannel::Status::Failed) {
            // The connection ends now; it is told from the event loop, never from inside a read.
            dropDirect(status == TlsChannel::Status::Closed ? QAbstractSocket::RemoteHostClosedError
                                                            : QAbstractSocket::NetworkError,
                       channel_->errorString(), false);
        }
        break;
    }
    if (n > 0)
        lastIOTime_ = currentTimeMs() / 1000;
    // Reading from the event loop was paused when the buffer was full; it resumes as soon as less
    // than the limit is unread. The pointer is tested because dropDirect() above may have removed
    // the notifier.
    if (directNotifier_ && !directNotifier_->isEnabled() && directBuffered() < kDirectReadLimit)
        directNotifier_->setEnabled(true);
    // The value -1 means the connection has ended and the buffer held nothing more; 0 means that
    // nothing is available at the moment.
    if (n == 0 && maxlen > 0 && state() != QAbstractSocket::ConnectedState)
        return -1;
    return n;
}

// Accepts the full length even if the channel takes part of it: of 300000 bytes with 100000 taken,
// 200000 are queued in directOut_ and 300000 is returned. The notifier watches reading alone, so
// the queue moves on through waitForBytesWritten(), flush() or the closing calls.
qint64 SslSocket::writeData(const char* data, qint64 len)
{
    if (!direct_)
        return QSslSocket::writeData(data, len);
    if (!channel_ || state() != QAbstractSocket::ConnectedState) {
        setErrorString(QStringLiteral("The socket is not connected"));
        return -1;
    }
    qint64 written = 0;
    // Straight to the channel while nothing older waits; the rest waits in order.
    while (directOut_.isEmpty() && written < len) {
        TlsChannel::Status status = TlsChannel::Status::Ok;
        const qint64 n = channel_->write(data + written, len - written, &status);
        if (n > 0) {
            written += n;
            continue;
        }
        if (status == TlsChannel::Status::Failed || status == TlsChannel::Status::Closed) {
            // The peer has gone: the connection ends now, told from the event loop.
            dropDirect(QAbstractSocket::RemoteHostClosedError, channel_->errorString(), false);
            // Has to leave here, since dropDirect() has destroyed the channel and emptied the
            // queue.
            return written > 0 ? written : -1;
        }
        break;
    }
    if (written < len)
        directOut_.append(data + written, len - written);
    if (written > 0) {
        lastIOTime_ = currentTimeMs() / 1000;
        // Posted rather than emitted, so that a handler which writes more on bytesWritten() does
        // not recurse into this function.
        QMetaObject::invokeMethod(this, [this, written] { Q_EMIT bytesWritten(written); }, Qt::QueuedConnection);
    }
    return len;
}

void SslSocket::handleDirectReadable()
{
    if (!channel_ || !directNotifier_)
        return;
    qint64 total = 0;
    bool closed = false;
    // Reads on until the channel is dry or the limit is reached: plaintext held inside the channel
    // does not make the descriptor readable, so the notifier would not call again for it.
    while (directBuffered() < kDirectReadLimit) {
        compactDirectIn();
        const qsizetype start = directIn_.size();
        directIn_.resize(start + kDirectReadStep);
        TlsChannel::Status status = TlsChannel::Status::Ok;
        const qint64 got = channel_->read(directIn_.data() + start, kDirectReadStep, &status);
        directIn_.resize(start + got);
        total += got;
        if (got > 0)
            continue;
        if (status == TlsChannel::Status::Closed) {
            // Only noted for now, so that readyRead() for the last bytes goes out before the
            // signals that announce the end.
            closed = true;
        } else if (status == TlsChannel::Status::Failed) {
            failDirectIo(channel_->errorString());
            return;
        }
        break;
    }
    // With the notifier off, unread data stays in the kernel and TCP slows the sender down.
    // readData() turns it on again.
    if (directNotifier_ && directBuffered() >= kDirectReadLimit)
        directNotifier_->setEnabled(false);
    if (total > 0)
        Q_EMIT readyRead();
    // A readyRead() handler may have closed the socket meanwhile, which leaves no channel to drop.
    if (closed && channel_)
        dropDirect(QAbstractSocket::RemoteHostClosedError, channel_->errorString(), true);
}

// The connection has ended (the peer closed it, or an I/O failure): the channel goes and the
// state is unconnected at once, while what was read stays readable, as on Qt's socket. The
// signals follow now or, from inside a read or write, from the event loop.
void SslSocket::dropDirect(QAbstractSocket::SocketError error, const QString& text, bool announceNow)
{
    if (!channel_)
        return;
    if (directNotifier_) {
        // This may run inside the notifier's own signal.
        directNotifier_->setEnabled(false);
        directNotifier_->deleteLater();
        directNotifier_ = nullptr;
    }
    channel_->close();
    channel_.reset();
    directOut_.clear();
    const QString reason = text.isEmpty() ? QStringLiteral("The remote host closed the connection") : text;
    setSocketError(error);
    setErrorString(reason);
    const bool wasConnected = state() != QAbstractSocket::UnconnectedState;
    // Set without setDirectState(), which would emit stateChanged() at once, even when this was
    // called from inside a read or write.
    setSocketState(QAbstractSocket::UnconnectedState);
    // Captures its values by copy because it may run after this method has returned. When queued
    // it is bound to this object, so it is discarded if the socket is destroyed first.
    const auto announce = [this, error, wasConnected] {
        if (error == QAbstractSocket::RemoteHostClosedError)
            Q_EMIT readChannelFinished();
        Q_EMIT errorOccurred(error);
        if (wasConnected) {
            Q_EMIT stateChanged(QAbstractSocket::UnconnectedState);
            Q_EMIT disconnected();
        }
    };
    if (announceNow)
        announce();
    else
        QMetaObject::invokeMethod(this, announce, Qt::QueuedConnection);
}

// Unlike a plain dropDirect(), this also closes the device and discards plaintext that was not
// read yet. By then the state is already unconnected, so closeDirect() does not emit
// disconnected() a second time.
void SslSocket::failDirectIo(const QString& text)
{
    if (!channel_)
        return;
    dropDirect(QAbstractSocket::NetworkError, text, true);
    closeDirect();
    // Set again because handlers that ran during the two calls may have changed them.
    setSocketError(QAbstractSocket::NetworkError);
    setErrorString(text);
}

void SslSocket::closeDirect()
{
    if (directNotifier_) {
        directNotifier_->setEnabled(false);
        directNotifier_->deleteLater();
        directNotifier_ = nullptr;
    }
    if (channel_) {
        // What is still waiting goes out if the socket takes it at once.
        if (!directOut_.isEmpty() && channel_->isEncrypted()) {
            // A single attempt without waiting; what the channel does not take is lost.
            // disconnectFromHost() is the call that waits for the queue first.
            TlsChannel::Status status = TlsChannel::Status::Ok;
            channel_->write(directOut_.constData(), directOut_.size(), &status);
        }
        channel_->close();
        channel_.reset();
    }
    directOut_.clear();
    directIn_.clear();
    directInPos_ = 0;
    // Remembered before the state changes, so that disconnected() is emitted just for a connection
    // that was up, and last, when the buffers and the device are already closed.
    const bool wasConnected = state() == QAbstractSocket::ConnectedState;
    if (isOpen())
        QIODevice::close();
    setDirectState(QAbstractSocket::UnconnectedState);
    if (wasConnected)
        Q_EMIT disconnected();
}

qint64 SslSocket::bytesAvailable() const
{
    if (!direct_)
        return QSslSocket::bytesAvailable();
    // Adds up the three places where unread bytes can sit: QIODevice's own buffer, directIn_ and
    // the plaintext still inside the channel.
    return QIODevice::bytesAvailable() + directBuffered() + (channel_ ? channel_->pendingPlaintext() : 0);
}

qint64 SslSocket::bytesToWrite() const
{
    return direct_ ? directOut_.size() : QSslSocket::bytesToWrite();
}

bool SslSocket::canReadLine() const
{
    if (!direct_)
        return QSslSocket::canReadLine();
    return QIODevice::canReadLine() || directIn_.indexOf('\n', directInPos_) >= 0;
}

void SslSocket::close()
{
    if (direct_)
        closeDirect();
    else
        QSslSocket::close();
}

void SslSocket::disconnectFromHost()
{
    if (!direct_) {
        QSslSocket::disconnectFromHost();
        return;
    }
    if (!directOut_.isEmpty())
        waitForBytesWritten(ioTimeout_);
    closeDirect();
}

bool SslSocket::waitForConnected(int msecs)
{
    if (!direct_)
        return QSslSocket::waitForConnected(msecs);
    // connectToHostDirect() has finished connecting by the time it returns, so there is nothing
    // left to wait for; waitForEncrypted() relies on the same.
    return state() == QAbstractSocket::ConnectedState;
}

bool SslSocket::waitForDisconnected(int msecs)
{
    if (!direct_)
        return QSslSocket::waitForDisconnected(msecs);
    const QDeadlineTimer deadline(msecs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(msecs));
    while (state() == QAbstractSocket::ConnectedState && !deadline.hasExpired() && !isShutdownRequested()) {
        const int slice = deadline.isForever() ? 1000 : int(std::min<qint64>(1000, deadline.remainingTime()));
        // Data that arrives is not a reason to stop: the next round moves it to directIn_, where
        // it stays readable, and waits on. An expired slice also goes round again, while another
        // error ends the loop.
        if (!waitForDirectData(slice) && error() != QAbstractSocket::SocketTimeoutError)
            break;
    }
    return state() == QAbstractSocket::UnconnectedState;
}

bool SslSocket::isEncrypted() const
{
    return direct_ ? channel_ && channel_->isEncrypted() : QSslSocket::isEncrypted();
}

QSslCertificate SslSocket::peerCertificate() const
{
    // value(0) gives a null certificate when the peer's chain is empty.
    return direct_ ? directPeerChain_.value(0) : QSslSocket::peerCertificate();
}

QList<QSslCertificate> SslSocket::peerCertificateChain() const
{
    return direct_ ? directPeerChain_ : QSslSocket::peerCertificateChain();
}

QSslCipher SslSocket::sessionCipher() const
{
    return direct_ ? directCipher_ : QSslSocket::sessionCipher();
}

QSsl::SslProtocol SslSocket::sessionProtocol() const
{
    return direct_ ? directProtocol_ : QSslSocket::sessionProtocol();
}

QList<QSslError> SslSocket::sslHandshakeErrors() const
{
    return direct_ ? directErrors_ : QSslSocket::sslHandshakeErrors();
}

qintptr SslSocket::socketDescriptor() const
{
    if (!direct_)
        return QSslSocket::socketDescriptor();
    return channel_ ? channel_->descriptor() : -1;
}

bool SslSocket::waitForEncrypted(int msecs)
{
    return direct_ ? isEncrypted() : QSslSocket::waitForEncrypted(msecs);
}

qint64 SslSocket::encryptedBytesToWrite() const
{
    return direct_ ? 0 : QSslSocket::encryptedBytesToWrite();
}

// Makes one attempt without waiting and returns true if some bytes went out, even if others
// remain. Here bytesWritten() is emitted directly, not posted as in writeData().
bool SslSocket::flush()
{
    if (!direct_)
        return QSslSocket::flush();
    if (directOut_.isEmpty() || !channel_)
        return false;
    TlsChannel::Status status = TlsChannel::Status::Ok;
    const qint64 n = channel_->write(directOut_.constData(), directOut_.size(), &status);
    if (n > 0) {
        directOut_.remove(0, n);
        Q_EMIT bytesWritten(n);
    }
    return n > 0;
}

void setServerSSLConfig(QSslSocket* socket)
{
    static const QStringList acceptedCipherNames = {
        QStringLiteral("ECDHE-ECDSA-AES128-GCM-SHA256"), QStringLiteral("ECDHE-RSA-AES128-GCM-SHA256"),
        QStringLiteral("ECDHE-ECDSA-AES256-GCM-SHA384"), QStringLiteral("ECDHE-RSA-AES256-GCM-SHA384"),
        QStringLiteral("ECDHE-ECDSA-CHACHA20-POLY1305"), QStringLiteral("ECDHE-RSA-CHACHA20-POLY1305"),
    };
    // Replaces the socket's whole configuration, so it has to run before a certificate and key are
    // set; the constructor calls it, and startEnc() adds the identity later.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    QList<QSslCipher> ciphers;
    // Keeps the accepted ciphers that this TLS library offers, in the library's order of
    // preference and not in that of the list above. Names it does not know simply drop out.
    for (const QSslCipher& cipher : QSslConfiguration::supportedCiphers())
        if (acceptedCipherNames.contains(cipher.name()))
            ciphers.append(cipher);
    configuration.setCiphers(ciphers);
    socket->setSslConfiguration(configuration);
}

} // namespace HX
