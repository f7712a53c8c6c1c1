#pragma once
// The one TCP/TLS socket of the system: the client's connections to the server and the relays
// and, on a relay, every accepted connection. A QSslSocket with a TLS 1.2 floor, blocking waits
// in one-second slices that give up once the process is shutting down, exact-count raw reads
// and writes (512 KiB chunks, an optional bandwidth limit, a CRC while copying to a file),
// stale-connection timers, a callback told when data is ready, and metrics.
//
// Threading: a socket is used only on the thread it lives on. The process-wide server
// certificate chain and key may be set from any thread (under a lock).
//
// Ownership: client sockets are handed out by HX::SocketMan in an owning pointer. A socket
// built as not owned deletes itself (deferred) when it emits connectionTimeout().

#include "core/transport/SslSocketMode.h"

#include <QBasicTimer>
#include <QHostAddress>
#include <QList>
#include <QMetaObject>
#include <QSslCertificate>
#include <QSslCipher>
#include <QSslKey>
#include <QSslSocket>

#include <atomic>
#include <memory>

class DravikReply;
class QSocketNotifier;
class DravikRequest;

namespace HX {

class CRC32;
class HxFunctorBase;
class TlsChannel;

class SslSocket : public QSslSocket {
    Q_OBJECT
public:
    // `server` marks a socket accepted by the relay's listener; `owned` false makes the socket
    // delete itself on connectionTimeout(). No QObject parent.
    SslSocket(SslSocketMode mode, bool server, bool owned);
    ~SslSocket() override;

    void setFunctor(HxFunctorBase* functor); // not owned
    void setOwned(bool owned);
    // On: closed after more than 120 s without data events, checked every 60 s. Off only
    // clears the flag; a running check keeps running.
    void persistent(bool on);

    // KiB per second, 0 for no limit.
    void setBandwidthLimit(quint32 kibPerSecond) { bandwidthLimit_ = kibPerSecond; }
    quint32 bandwidthLimit() const { return bandwidthLimit_; }
    // The wait of readRawData and writeRawData, in milliseconds (default 30000).
    void setIOTimeout(int msecs) { ioTimeout_ = msecs; }
    int ioTimeout() const { return ioTimeout_; }
    // A transfer's floor: once the transfer has stayed below bytesPerSecond on average for
    // windowMs of readRawData's waits, counted from the last moment it was at the floor, the
    // read ends as a time-out does, and crawled() says so. Waits alone count, so a slow disk
    // between reads does not. 0 (default): none.
    void setProgressFloor(qint64 bytesPerSecond, int windowMs);
    bool crawled() const { return crawled_; }

    quint64 socketId() const { return socketId_; }
    SslSocketMode mode() const { return mode_; }
    // The host name given to connectToHost; empty for accepted sockets.
    QString hostName() const { return hostName_; }
    qint64 lastIOTime() const { return lastIOTime_; }
    bool isPersistent() const { return persistent_; }

    // Live sockets of the process, client and server alike.
    static qint32 socketCount() { return m_nSocketCount.load(); }
    // Tests only: the next socket gets id 1 again.
    static void restartIdsForTests() { lastId_.store(0); }

    // The chain and key that accepted (relay-side) sockets present.
    static void setSslServerKey(const QSslKey& key);
    static void setSslServerCertChain(const QList<QSslCertificate>& chain);
    static QList<QSslCertificate> sslServerCertChain();
    static QSslKey _srvKey();

    // Records the host name, then connects. connectToHostEncrypted comes through here too.
    void connectToHost(const QString& hostName, quint16 port, OpenMode openMode = ReadWrite,
                       NetworkLayerProtocol protocol = AnyIPProtocol) override;
    using QSslSocket::connectToHost;
    // Server side of the handshake with the process-wide chain and key.
    void startEnc();

    // Direct mode: the connection's TLS runs in our own OpenSSL layer on the socket's
    // descriptor (HX::TlsChannel) instead of Qt's backend, so that bulk reads decrypt straight
    // into the caller's buffer. Resolves, connects and handshakes on this thread with the
    // socket's TLS configuration, every wait in slices of at most 1000 ms that end with the
    // shutdown flag; emits connected(), sslErrors() and encrypted() as an ordinary encrypted
    // connect does, so that judges connected to them decide alike, and drops the connection
    // unless the errors are ignored. False on any failure, errorString() saying why. After it,
    // reads, writes, waits, readyRead() and the TLS queries below work as on any socket.
    // Client sockets only; the caller checks supportsDirect first.
    bool connectToHostDirect(const QString& hostName, quint16 port, int connectMs, int handshakeMs);
    static bool supportsDirect(const QSslConfiguration& configuration, QString* why = nullptr);
    bool isDirect() const { return direct_; }

    // These answer for both kinds of connection. (Qt's own versions, reached through a
    // QSslSocket pointer, know nothing of a direct connection.)
    bool isEncrypted() const;
    QSslCertificate peerCertificate() const;
    QList<QSslCertificate> peerCertificateChain() const;
    QSslCipher sessionCipher() const;
    QSsl::SslProtocol sessionProtocol() const;
    QList<QSslError> sslHandshakeErrors() const;
    qintptr socketDescriptor() const;
    bool waitForEncrypted(int msecs = 30000);
    qint64 encryptedBytesToWrite() const;
    bool flush();

    // What the error judges call to accept a handshake; remembered, so that a judge asked
    // about a handshake without errors can be told apart from one that rejects the peer.
    void ignoreSslErrors();
    void ignoreSslErrors(const QList<QSslError>& errors);
    bool sslErrorsIgnored() const { return sslErrorsIgnored_; }
    // Drops a connection whose peer was judged unacceptable after its handshake, with the
    // reason as the socket's error text.
    void rejectPeer(const QString& reason);
    // "local:port <-> peer:port", or "Socket not connected".
    QString getTransportAddrString() const;

    // Both wait in slices of at most 1000 ms and stop once the socket is no longer connected,
    // the application is closing down or the shutdown flag is set. -1 waits without limit.
    bool waitForReadyRead(int msecs = 30000) override;
    bool waitForBytesWritten(int msecs = 30000) override;
    bool waitForConnected(int msecs = 30000) override;
    bool waitForDisconnected(int msecs = 30000) override;

    qint64 bytesAvailable() const override;
    qint64 bytesToWrite() const override;
    bool canReadLine() const override;
    void close() override;
    void disconnectFromHost() override;

    // Reads exactly `length` bytes unless a wait of the I/O time-out runs out or the transfer
    // falls below its floor: the count read (fewer only then), or -1 on a read error or when
    // nothing came.
    qint64 readRawData(void* buffer, qint64 length);
    // Copies exactly `length` bytes to the device in chunks of 512 KiB, feeding `crc` (may be
    // null) as it goes: 0, or negative when a read fails, gives nothing or ends short (the bytes
    // that came are written first, and no further wait follows) or a write is short.
    int readRawDataAndWriteToFile(QIODevice& device, qint64 length, HX::CRC32* crc);
    // The bytes written (fewer when the socket closed midway), or -1 when none could be.
    virtual qint64 writeRawData(const void* data, qint64 length);
    // 0, -1 when the device gave no data, -2 when the socket took less than given.
    int writeRawDataFromFile(QIODevice& device, qint64 length);

    // The protocol's headers. Reads wait for the whole header: the bytes decoded, or 0.
    // Writes wait until the header is sent (up to the I/O time-out): its size, or -1.
    using QSslSocket::read;
    using QSslSocket::write;
    int read(DravikReply& reply);
    int read(DravikRequest& request);
    int write(const DravikRequest& request);
    virtual int write(DravikReply& reply);

    // Test seam: the stale-connection periods (first data 5000 ms, idle check 60000 ms).
    static void QAsetStaleTimerPeriods(int firstDataMs, int idleCheckMs);

Q_SIGNALS:
    void connectionTimeout();

protected:
    void timerEvent(QTimerEvent* event) override;
    qint64 readData(char* data, qint64 maxlen) override;
    qint64 writeData(const char* data, qint64 len) override;

private:
    // Direct mode.
    QList<QHostAddress> resolveForDirect(const QString& hostName, int msecs);
    bool failDirect(QAbstractSocket::SocketError error, const QString& text);
    void setDirectState(QAbstractSocket::SocketState state);
    bool directErrorsAccepted(const QList<QSslError>& errors) const;
    bool waitForDirectData(int msecs);
    bool flushDirect(int msecs);
    void takePendingPlaintext();
    qint64 directBuffered() const { return directIn_.size() - directInPos_; }
    void compactDirectIn();
    void handleDirectReadable();
    void dropDirect(QAbstractSocket::SocketError error, const QString& text, bool announceNow);
    void failDirectIo(const QString& text);
    void closeDirect();

    void handleSocketError(QAbstractSocket::SocketError error);
    void handleConnected();
    void handleEncrypted();
    void handleSslModeChanged(QSslSocket::SslMode mode);
    void queueReadyRead();
    void handleReadyRead();
    void removeDataOnChannelFinished();
    void closeIfServerSocket();
    void closeForTimeout();
    bool updateLastIOTimeAndTimer();

    HxFunctorBase* functor_ = nullptr;
    bool waiting_ = false;
    bool readyReadQueued_ = false;
    bool sslErrorsIgnored_ = false;
    quint32 bandwidthLimit_ = 0;
    QBasicTimer firstDataTimer_;
    int ioTimeout_ = 30000;
    qint64 floorBytesPerSecond_ = 0;
    int floorWindowMs_ = 0;
    qint64 windowWaitedMs_ = 0;
    qint64 windowBytes_ = 0;
    bool crawled_ = false;
    QString hostName_;
    quint64 socketId_ = 0;
    SslSocketMode mode_;
    bool persistent_ = false;
    qint64 lastIOTime_ = 0;
    QBasicTimer idleTimer_;
    QMetaObject::Connection errorConnection_;
    QMetaObject::Connection closeOnDisconnectConnection_;

    bool direct_ = false;
    std::unique_ptr<TlsChannel> channel_;
    QSocketNotifier* directNotifier_ = nullptr;
    QByteArray directIn_;          // plaintext taken off the channel before the reader asked
    qsizetype directInPos_ = 0;
    QByteArray directOut_;         // bytes the channel has not taken yet
    QList<QSslError> directErrors_;
    QList<QSslError> ignoredErrors_;
    QList<QSslCertificate> directPeerChain_;
    QSslCipher directCipher_;
    QSsl::SslProtocol directProtocol_ = QSsl::UnknownProtocol;

    static std::atomic<quint64> lastId_;
    static std::atomic<qint32> m_nSocketCount;
};

// Replaces the socket's TLS configuration with the serving one: the default configuration,
// TLS 1.2 or later, and only the ECDHE AES-GCM and ChaCha20 suites.
void setServerSSLConfig(QSslSocket* socket);

} // namespace HX
