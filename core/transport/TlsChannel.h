#pragma once
// A TLS client connection run by OpenSSL directly on a connected socket descriptor. Qt's TLS
// backend copies every byte through its own ring buffers and memory BIOs several times; here a
// read decrypts off the socket into OpenSSL's record buffer and from there into the caller's
// buffer, the way curl reads. The socket's direct mode (HX::SslSocket) and the HTTP download
// reply use it.
//
// The channel takes its settings from a QSslConfiguration as Qt's socket would apply them
// (protocol range, ciphers, groups, CA certificates or the system's on-demand roots, verify
// mode and depth, client certificate, chain and key, server name, ALPN, session tickets) and,
// after the handshake, reports the peer's certificate problems as the QSslErrors Qt's socket
// would report, host-name mismatch included. It decides nothing: the caller shows the errors
// to its judge and drops the connection unless they are accepted.
//
// Non-blocking: every call does what it can now and says what it waits for; wait() polls the
// descriptor for that. One thread at a time; not copyable. The descriptor is owned.

#include <QList>
#include <QSsl>
#include <QSslCertificate>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslError>
#include <QString>

#include <memory>

namespace HX {

class TlsChannel {
public:
    enum class Status {
        Ok,        // done, or bytes moved
        WantRead,  // call again once the descriptor is readable
        WantWrite, // call again once the descriptor is writable
        Closed,    // the peer ended the connection (reads)
        Failed,    // errorString() says why; the channel is unusable
    };

    TlsChannel();
    ~TlsChannel();
    TlsChannel(const TlsChannel&) = delete;
    TlsChannel& operator=(const TlsChannel&) = delete;

    // Whether the channel can honour the configuration; when not (OCSP stapling, backend
    // options, DTLS or unknown protocols, a key it cannot read) the caller stays on Qt's socket.
    static bool supports(const QSslConfiguration& configuration, QString* why = nullptr);

    // Takes the connected descriptor (made non-blocking) and prepares the handshake. `peerName`
    // is the name the certificate must carry (the peer verify name when one is set, else the
    // host name the connection was opened for); it is sent as the server name unless it is an
    // address.
    bool start(int descriptor, const QSslConfiguration& configuration, const QString& peerName);
    Status handshake();
    bool isEncrypted() const;
    // After the handshake: the certificate errors under the configuration's verify mode (none
    // for VerifyNone and QueryPeer), each once, chain errors first, then a host-name mismatch.
    QList<QSslError> peerVerificationErrors() const;

    // Up to `maximum` plaintext bytes into `data`: the count, or 0 with the status saying why.
    qint64 read(char* data, qint64 maximum, Status* status);
    // Up to `length` bytes: the count taken (possibly fewer), or 0 with the status.
    qint64 write(const char* data, qint64 length, Status* status);
    // Processes input until some plaintext is ready without handing it out: the plaintext
    // ready (then >0, and read() takes it straight from the record), or 0 with the status.
    qint64 peek(Status* status);
    // Decrypted bytes ready for read() without touching the descriptor.
    qint64 pendingPlaintext() const;
    // Whether OpenSSL holds input it has not handed out yet (decrypted or not): a read may
    // succeed although the descriptor is not readable, so poll only when this is false.
    bool hasBufferedInput() const;

    enum class Wait { Ready, TimedOut, Failed };
    // Polls the descriptor for what `status` (WantRead or WantWrite) waits for, up to msecs.
    Wait wait(Status status, int msecs) const;

    // Sends the closing alert (without waiting for the peer's) and closes the descriptor.
    void close();

    int descriptor() const;
    QString errorString() const;
    QSslCertificate peerCertificate() const;
    QList<QSslCertificate> peerCertificateChain() const;
    QSslCipher sessionCipher() const;
    QSsl::SslProtocol sessionProtocol() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace HX
