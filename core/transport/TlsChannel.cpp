/*
 * Runs a TLS client session with OpenSSL straight over a socket descriptor, through a small BIO of
 * its own, and translates settings and results between OpenSSL and Qt. start() builds a context
 * from the configuration and a connection from the context; the caller then repeats handshake(),
 * read(), peek() or write(), with wait() in between, as the returned status asks. Their failures
 * go through ioStatus(), which reads errno and OpenSSL's error queue, so both must be fresh before
 * an SSL call. Certificate problems do not stop the handshake: they collect in `entries`, and
 * peerVerificationErrors() hands them to the caller, who has to look before using the connection.
 */
#include "core/transport/TlsChannel.h"

#include "core/transport/OpenSslAdapters.h"

#include <QHostAddress>
#include <QSslEllipticCurve>
#include <QUrl>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace HX {

namespace {

using SslCtxPtr = std::unique_ptr<SSL_CTX, ossl::Releaser<&SSL_CTX_free>>;
using SslPtr = std::unique_ptr<SSL, ossl::Releaser<&SSL_free>>;

// The descriptor's BIO: OpenSSL's own socket BIO writes with write(), which raises SIGPIPE when
// the peer has gone and ends the process; this one sends with MSG_NOSIGNAL, so a write to a
// closed connection is an error like any other.
int bioWrite(BIO* bio, const char* data, int length)
{
    // The BIO's data pointer is the descriptor number itself, not an address; createConnection()
    // stores it there.
    const int descriptor = int(reinterpret_cast<intptr_t>(BIO_get_data(bio)));
    ssize_t n = 0;
    do {
        n = ::send(descriptor, data, size_t(std::max(0, length)), MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    // The retry flag is what makes SSL_get_error() answer "want write". Without it a full send
    // buffer would reach ioStatus() as a system call error and end the connection.
    BIO_clear_retry_flags(bio);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        BIO_set_retry_write(bio);
    return int(n);
}

// The reading twin of bioWrite(). A return of 0 means the peer has ended its side of the stream;
// no retry flag is set for it, so it is not mistaken for "no data yet".
int bioRead(BIO* bio, char* data, int length)
{
    const int descriptor = int(reinterpret_cast<intptr_t>(BIO_get_data(bio)));
    ssize_t n = 0;
    do {
        n = ::recv(descriptor, data, size_t(std::max(0, length)), 0);
    } while (n < 0 && errno == EINTR);
    BIO_clear_retry_flags(bio);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        BIO_set_retry_read(bio);
    return int(n);
}

// OpenSSL flushes the BIO after each handshake flight and does not go on unless that succeeds, so
// a flush must answer 1 although nothing is buffered here. Other requests, the end-of-file query
// among them, get 0.
long bioControl(BIO*, int command, long, void*)
{
    return command == BIO_CTRL_FLUSH || command == BIO_CTRL_DUP ? 1 : 0;
}

int bioCreate(BIO* bio)
{
    // OpenSSL refuses to read or write through a BIO that is not marked as initialised. The
    // descriptor follows later, in createConnection().
    BIO_set_init(bio, 1);
    return 1;
}

int bioDestroy(BIO*)
{
    return 1; // the descriptor is the channel's to close
}

// The method table is built once, on first use, and shared by the channels of the process; C++
// makes the initialisation of a local static thread-safe. It is not freed, since a living BIO may
// still point to it.
const BIO_METHOD* descriptorBioMethod()
{
    static BIO_METHOD* method = [] {
        BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR, "hx descriptor");
        BIO_meth_set_write(made, &bioWrite);
        BIO_meth_set_read(made, &bioRead);
        BIO_meth_set_ctrl(made, &bioControl);
        BIO_meth_set_create(made, &bioCreate);
        BIO_meth_set_destroy(made, &bioDestroy);
        return made;
    }();
    return method;
}

// One problem met while the chain was verified: OpenSSL's code and the certificate it concerns,
// which may be null. It is kept raw and becomes a QSslError in peerVerificationErrors().
struct VerifyEntry {
    int code;
    QSslCertificate certificate;
};

// Copies the certificate by way of its DER form, so the result does not depend on the X509, which
// stays with its holder. A null or unencodable certificate gives a null QSslCertificate.
QSslCertificate toQt(X509* certificate)
{
    if (!certificate)
        return QSslCertificate();
    const int length = i2d_X509(certificate, nullptr);
    if (length <= 0)
        return QSslCertificate();
    QByteArray der(length, Qt::Uninitialized);
    // i2d_X509() moves the pointer it is given past the bytes written, hence a separate cursor.
    // The earlier call with a null target only measured the length.
    unsigned char* cursor = reinterpret_cast<unsigned char*>(der.data());
    i2d_X509(certificate, &cursor);
    return QSslCertificate(der, QSsl::Der);
}

// The problem as Qt's socket names it, so that judges written for Qt's errors read ours alike.
QSslError::SslError qtErrorFor(int code)
{
    switch (code) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        return QSslError::UnableToGetIssuerCertificate;
    case X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE:
        return QSslError::UnableToDecryptCertificateSignature;
    case X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY:
        return QSslError::UnableToDecodeIssuerPublicKey;
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
        return QSslError::CertificateSignatureFailed;
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return QSslError::CertificateNotYetValid;
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return QSslError::CertificateExpired;
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
        return QSslError::InvalidNotBeforeField;
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD:
        return QSslError::InvalidNotAfterField;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        return QSslError::SelfSignedCertificate;
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return QSslError::SelfSignedCertificateInChain;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        return QSslError::UnableToGetLocalIssuerCertificate;
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return QSslError::UnableToVerifyFirstCertificate;
    case X509_V_ERR_CERT_REVOKED:
        return QSslError::CertificateRevoked;
    case X509_V_ERR_INVALID_CA:
        return QSslError::InvalidCaCertificate;
    case X509_V_ERR_PATH_LENGTH_EXCEEDED:
        return QSslError::PathLengthExceeded;
    case X509_V_ERR_INVALID_PURPOSE:
        return QSslError::InvalidPurpose;
    case X509_V_ERR_CERT_UNTRUSTED:
        return QSslError::CertificateUntrusted;
    case X509_V_ERR_CERT_REJECTED:
        return QSslError::CertificateRejected;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    // Both kinds of mismatch become the one error that peerVerificationErrors() also uses for its
    // own name check, so the two compare equal for the same certificate.
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return QSslError::HostNameMismatch;
    // Codes without an entry above still count as a problem; dropping them would hide a failed
    // verification from the caller.
    default:
        return QSslError::UnspecifiedError;
    }
}

// The protocol versions to allow, as OpenSSL constants. `known` is false for a protocol the
// channel does not handle, and the bounds then mean nothing.
struct ProtocolRange {
    bool known = true;
    int minimum = 0; // 0: no bound
    int maximum = 0;
};

// A single version gives equal bounds, an "or later" value leaves the top open. TlsV1_2OrLater
// becomes {true, TLS1_2_VERSION, 0}: at least TLS 1.2, up to the newest version the OpenSSL
// library supports.
ProtocolRange rangeFor(QSsl::SslProtocol protocol)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    switch (protocol) {
    case QSsl::TlsV1_0:
        return {true, TLS1_VERSION, TLS1_VERSION};
    case QSsl::TlsV1_1:
        return {true, TLS1_1_VERSION, TLS1_1_VERSION};
    case QSsl::TlsV1_2:
        return {true, TLS1_2_VERSION, TLS1_2_VERSION};
    case QSsl::TlsV1_3:
        return {true, TLS1_3_VERSION, TLS1_3_VERSION};
    case QSsl::AnyProtocol:
        return {true, 0, 0};
    case QSsl::TlsV1_0OrLater:
        return {true, TLS1_VERSION, 0};
    case QSsl::TlsV1_1OrLater:
        return {true, TLS1_1_VERSION, 0};
    case QSsl::SecureProtocols:
    case QSsl::TlsV1_2OrLater:
        return {true, TLS1_2_VERSION, 0};
    case QSsl::TlsV1_3OrLater:
        return {true, TLS1_3_VERSION, 0};
    default:
        return {false, 0, 0};
    }
    QT_WARNING_POP
}

// Qt leaves on-demand loading of the system's roots on until CA certificates are set; setting
// the same list again switches it off, so a copy compares unequal exactly while it is on.
bool loadsSystemRootsOnDemand(const QSslConfiguration& configuration)
{
    QSslConfiguration copy = configuration;
    copy.setCaCertificates(configuration.caCertificates());
    return !(copy == configuration);
}

// AutoVerifyPeer counts as verifying because Qt defines it so for clients, and the channel is
// always the client. For VerifyNone and QueryPeer no problems are recorded or reported.
bool verifiesPeer(const QSslConfiguration& configuration)
{
    const QSslSocket::PeerVerifyMode mode = configuration.peerVerifyMode();
    return mode == QSslSocket::VerifyPeer || mode == QSslSocket::AutoVerifyPeer;
}

QString handshakeError(const QString& reason)
{
    return QStringLiteral("Error during SSL handshake: %1").arg(reason);
}

} // namespace

struct TlsChannel::Private {
    SslCtxPtr context;
    SslPtr ssl;
    int descriptor = -1;
    // Set by trustAndVerify(); when false, peerVerificationErrors() stays empty, the name check
    // included.
    bool verify = false;
    // True from the completed handshake until close(). read(), peek() and write() refuse to work
    // without it.
    bool encrypted = false;
    bool fatal = false; // no closing alert after a fatal error
    QString peerName;
    QString error;
    // Filled by verifyCallback() during the handshake and emptied by the next start(), not by
    // close().
    QList<VerifyEntry> entries;

    static int verifyCallback(int ok, X509_STORE_CTX* store);
    // Returns false so that a step can set its message and leave in one statement.
    bool fail(const QString& text)
    {
        error = text;
        return false;
    }
    Status ioStatus(int result);
    bool peerNameMatches(X509* certificate) const;

    // The steps of start(); a false one has set `error`.
    bool createContext(const QSslConfiguration& configuration);
    bool offerCiphers(const QSslConfiguration& configuration);
    bool offerCurves(const QSslConfiguration& configuration);
    void trustAndVerify(const QSslConfiguration& configuration);
    bool useLocalCertificate(const QSslConfiguration& configuration);
    bool createConnection();
    void nameThePeer(const QSslConfiguration& configuration, const QString& name);
    void offerNextProtocols(const QSslConfiguration& configuration);
};

// Records every problem and lets the verification go on, as Qt's socket does: the caller's
// judge decides once the handshake is done.
int TlsChannel::Private::verifyCallback(int ok, X509_STORE_CTX* store)
{
    if (ok)
        return 1;
    // The callback gets no user pointer, so the way back leads from the store context to its SSL,
    // and from there to the Private that createConnection() stored as app data.
    auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* self = ssl ? static_cast<Private*>(SSL_get_app_data(ssl)) : nullptr;
    if (self)
        self->entries.append({X509_STORE_CTX_get_error(store), toQt(X509_STORE_CTX_get_current_cert(store))});
    // Returning 0 here would abort the handshake at the first problem, before the caller could see
    // the whole list.
    return 1;
}

// The status of a failed call; on Closed and Failed `error` says why.
TlsChannel::Status TlsChannel::Private::ioStatus(int result)
{
    // errno is taken first because the calls below may change it. The callers set it to 0 before
    // the SSL call, so a 0 here means that no system call reported an error.
    const int saved = errno;
    const int code = SSL_get_error(ssl.get(), result);
    switch (code) {
    // The direction need not match the call: a read may have to send a protocol message first and
    // want to write. Hand this status to wait() instead of assuming readable for read().
    case SSL_ERROR_WANT_READ:
        return Status::WantRead;
    case SSL_ERROR_WANT_WRITE:
        return Status::WantWrite;
    // The peer sent its closing alert, an orderly end. `fatal` stays false, so close() can still
    // send ours; `error` is left as it was.
    case SSL_ERROR_ZERO_RETURN:
        return Status::Closed;
    case SSL_ERROR_SYSCALL:
        // OpenSSL forbids SSL_shutdown() after a system call or protocol error, and `fatal` makes
        // close() skip it.
        fatal = true;
        // With an empty error queue, errno decides. ECONNRESET, EPIPE or a plain end of stream
        // (errno still 0) count as the peer leaving and give Closed; ETIMEDOUT, for example, gives
        // Failed with the system's text.
        if (ERR_peek_error() == 0 && (saved == 0 || saved == ECONNRESET || saved == EPIPE)) {
            error = QStringLiteral("The remote host closed the connection");
            return Status::Closed;
        }
        error = ERR_peek_error() ? ossl::errorText() : QString::fromLocal8Bit(std::strerror(saved));
        return Status::Failed;
    default:
        fatal = true;
        // A peer that closes without its closing alert ends the stream all the same.
        if (ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
            error = QStringLiteral("The remote host closed the connection");
            return Status::Closed;
        }
        error = ossl::errorText();
        return Status::Failed;
    }
}

// Whether the certificate carries the name given to start(). An empty name matches nothing, so a
// connection started without one reports a mismatch when the peer is verified.
bool TlsChannel::Private::peerNameMatches(X509* certificate) const
{
    if (peerName.isEmpty())
        return false;
    // Standard matching: subject alternative names, the common name only without DNS names,
    // wildcards only as a whole left-most label.
    const unsigned int flags = X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS;
    // An address is compared with the certificate's IP entries first. If none fits, its text still
    // goes through the host name check below.
    const QHostAddress address(peerName);
    if (!address.isNull()) {
        const QByteArray text = address.toString().toLatin1();
        if (X509_check_ip_asc(certificate, text.constData(), flags) == 1)
            return true;
    }
    // Certificates hold international names in their ASCII form, so "bücher.example" is looked up
    // as "xn--bcher-kva.example". When that conversion yields nothing, the name is used as it
    // stands.
    const QByteArray ace = QUrl::toAce(peerName);
    const QByteArray name = ace.isEmpty() ? peerName.toLatin1() : ace;
    // X509_check_host() returns 1 for a match, 0 for none and a negative value for an internal
    // error, so a bare truth test would take errors for matches.
    return X509_check_host(certificate, name.constData(), size_t(name.size()), flags, nullptr) == 1;
}

TlsChannel::TlsChannel()
    : d(std::make_unique<Private>())
{
}

TlsChannel::~TlsChannel()
{
    close();
}

// Tests the settings without touching a connection, so the caller can choose before giving a
// descriptor away. `why` may be null and is written only on refusal.
bool TlsChannel::supports(const QSslConfiguration& configuration, QString* why)
{
    const auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!rangeFor(configuration.protocol()).known)
        return refuse(QStringLiteral("protocol %1").arg(int(configuration.protocol())));
    if (configuration.ocspStaplingEnabled())
        return refuse(QStringLiteral("OCSP stapling"));
    if (!configuration.backendConfiguration().isEmpty())
        return refuse(QStringLiteral("backend options"));
    if (!configuration.localCertificate().isNull()) {
        if (configuration.privateKey().isNull())
            return refuse(QStringLiteral("a client certificate without key"));
        // The key is really loaded and dropped again: one that is present but unreadable would
        // otherwise show up only in useLocalCertificate(), after start() has taken the descriptor.
        ossl::ErrorQueueGuard clearErrors;
        if (!ossl::loadPrivateKey(configuration.privateKey()))
            return refuse(QStringLiteral("a client key that cannot be read"));
    }
    return true;
}

bool TlsChannel::Private::createContext(const QSslConfiguration& configuration)
{
    context.reset(SSL_CTX_new(TLS_client_method()));
    if (!context)
        return fail(QStringLiteral("Cannot create a TLS context: %1").arg(ossl::errorText()));
    const ProtocolRange range = rangeFor(configuration.protocol());
    if (!range.known)
        return fail(QStringLiteral("Unsupported protocol"));
    // A bound of 0 tells OpenSSL to use the lowest or highest version it supports.
    SSL_CTX_set_min_proto_version(context.get(), range.minimum);
    SSL_CTX_set_max_proto_version(context.get(), range.maximum);

    long options = SSL_OP_NO_COMPRESSION;
    if (configuration.testSslOption(QSsl::SslOptionDisableSessionTickets))
        options |= SSL_OP_NO_TICKET;
    SSL_CTX_set_options(context.get(), options);
    // Partial writes let write() return once a record is out: of 40000 bytes it may take 16384 and
    // leave the rest to the next call. The moving buffer mode lets a write that ended in WantWrite
    // be repeated from another address; the bytes must still be the same, and no fewer.
    SSL_CTX_set_mode(context.get(), SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    return true;
}

// The suites as Qt's socket offers them: the configured TLS 1.2 list, and TLS 1.3 suites
// restricted only when the list names some.
bool TlsChannel::Private::offerCiphers(const QSslConfiguration& configuration)
{
    const QList<QSslCipher> ciphers = configuration.ciphers();
    // An empty list keeps OpenSSL's default suites.
    if (ciphers.isEmpty())
        return true;
    QByteArray classic, tls13;
    for (const QSslCipher& cipher : ciphers) {
        const QByteArray name = cipher.name().toLatin1();
        // OpenSSL sets the two kinds through separate calls. TLS 1.3 names start with "TLS_", as
        // in TLS_AES_128_GCM_SHA256, while older ones look like ECDHE-RSA-AES128-GCM-SHA256.
        QByteArray& list = name.startsWith("TLS_") ? tls13 : classic;
        if (!list.isEmpty())
            list.append(':');
        list.append(name);
    }
    // A list that names TLS 1.3 suites alone ends here as well, because `classic` is then empty.
    if (classic.isEmpty() || !SSL_CTX_set_cipher_list(context.get(), classic.constData()))
        return fail(QStringLiteral("Invalid or empty cipher list"));
    if (!tls13.isEmpty() && !SSL_CTX_set_ciphersuites(context.get(), tls13.constData()))
        return fail(QStringLiteral("Invalid TLS 1.3 cipher suites"));
    return true;
}

// Joins the names with colons in the configured order, such as "prime256v1:secp384r1". One name
// that OpenSSL does not know fails the whole start; no curves at all keep its defaults.
bool TlsChannel::Private::offerCurves(const QSslConfiguration& configuration)
{
    const QList<QSslEllipticCurve> curves = configuration.ellipticCurves();
    if (curves.isEmpty())
        return true;
    QByteArray groups;
    for (const QSslEllipticCurve& curve : curves) {
        if (!groups.isEmpty())
            groups.append(':');
        groups.append(curve.shortName().toLatin1());
    }
    if (!SSL_CTX_set1_groups_list(context.get(), groups.constData()))
        return fail(QStringLiteral("Invalid elliptic curves"));
    return true;
}

// Trust: the configured CA certificates, and the system's roots while Qt would load them on
// demand. Nothing else: a root the process has distrusted stays out.
void TlsChannel::Private::trustAndVerify(const QSslConfiguration& configuration)
{
    X509_STORE* store = SSL_CTX_get_cert_store(context.get());
    for (const QSslCertificate& certificate : configuration.caCertificates()) {
        ossl::X509Ptr x509 = ossl::getX509(certificate);
        // The store takes a reference of its own, so `x509` may release its one at the end of the
        // loop body.
        if (x509)
            X509_STORE_add_cert(store, x509.get());
    }
    if (loadsSystemRootsOnDemand(configuration)) {
        // The directory is not read now: OpenSSL looks up an issuer there, by the hash of its
        // name, when a chain needs it.
        if (X509_LOOKUP* lookup = X509_STORE_add_lookup(store, X509_LOOKUP_hash_dir()))
            X509_LOOKUP_add_dir(lookup, X509_get_default_cert_dir(), X509_FILETYPE_PEM);
    }
    ERR_clear_error(); // duplicates among the CA certificates are no error
    verify = verifiesPeer(configuration);
    SSL_CTX_set_verify(context.get(), verify ? SSL_VERIFY_PEER : SSL_VERIFY_NONE, verify ? &verifyCallback : nullptr);
    // Qt uses 0 for "no limit set", and OpenSSL's default depth then stays in force. Passing the 0
    // on would restrict the chain instead.
    if (configuration.peerVerifyDepth() > 0)
        SSL_CTX_set_verify_depth(context.get(), configuration.peerVerifyDepth());
}

// A configuration whose client certificate was taken away holds a null one.
bool TlsChannel::Private::useLocalCertificate(const QSslConfiguration& configuration)
{
    const QSslCertificate local = configuration.localCertificate();
    if (local.isNull())
        return true;
    ossl::X509Ptr leaf = ossl::getX509(local);
    // The certificate goes in before the chain and the key: chain certificates attach to the
    // current certificate, and the key is compared with it.
    if (!leaf || SSL_CTX_use_certificate(context.get(), leaf.get()) != 1)
        return fail(QStringLiteral("Cannot use the local certificate: %1").arg(ossl::errorText()));
    const QList<QSslCertificate> chain = configuration.localCertificateChain();
    // Entry 0 of the chain is the client certificate itself, already set above; starting there
    // would send it twice.
    for (qsizetype i = 1; i < chain.size(); ++i) {
        ossl::X509Ptr link = ossl::getX509(chain.at(i));
        if (link)
            SSL_CTX_add1_chain_cert(context.get(), link.get());
    }
    ossl::EvpPkeyPtr key = ossl::loadPrivateKey(configuration.privateKey());
    if (!key)
        return fail(QStringLiteral("Cannot provide a certificate with no key"));
    if (SSL_CTX_use_PrivateKey(context.get(), key.get()) != 1 || SSL_CTX_check_private_key(context.get()) != 1)
        return fail(QStringLiteral("Private key does not certify public key, %1").arg(ossl::errorText()));
    return true;
}

// The connection over the descriptor, through the BIO that never raises SIGPIPE.
bool TlsChannel::Private::createConnection()
{
    ssl.reset(SSL_new(context.get()));
    BIO* bio = ssl ? BIO_new(descriptorBioMethod()) : nullptr;
    if (!bio)
        return fail(QStringLiteral("Cannot create a TLS connection: %1").arg(ossl::errorText()));
    BIO_set_data(bio, reinterpret_cast<void*>(intptr_t(descriptor)));
    // One BIO serves both directions and now belongs to the SSL object, which frees it. That
    // leaves the descriptor open, since bioDestroy() does not close it.
    SSL_set_bio(ssl.get(), bio, bio);
    // The pointer stays valid for callbacks because the Private lives on the heap and owns the SSL
    // object.
    SSL_set_app_data(ssl.get(), this);
    SSL_set_connect_state(ssl.get());
    return true;
}

// The name the certificate is checked against, and sent as the server name unless it is an
// address or the configuration turns that off.
void TlsChannel::Private::nameThePeer(const QSslConfiguration& configuration, const QString& name)
{
    // Stored ahead of the early return: the certificate check needs the name even when no server
    // name is sent.
    peerName = name;
    const bool isAddress = !QHostAddress(peerName).isNull();
    if (isAddress || peerName.isEmpty() || configuration.testSslOption(QSsl::SslOptionDisableServerNameIndication))
        return;
    QByteArray ace = QUrl::toAce(peerName);
    // The server name extension carries host names without the final dot, so "host.example." is
    // sent as "host.example". `peerName` keeps the dot.
    if (ace.endsWith('.'))
        ace.chop(1);
    if (!ace.isEmpty())
        SSL_set_tlsext_host_name(ssl.get(), ace.constData());
}

// ALPN wants each name preceded by its length in one byte: "h2" and "http/1.1" become 2, "h2", 8,
// "http/1.1", 12 bytes in all. Names that are empty or longer than 255 bytes cannot be written
// that way and are left out.
void TlsChannel::Private::offerNextProtocols(const QSslConfiguration& configuration)
{
    const QList<QByteArray> protocols = configuration.allowedNextProtocols();
    if (protocols.isEmpty())
        return;
    QByteArray wire;
    for (const QByteArray& protocol : protocols) {
        if (protocol.isEmpty() || protocol.size() > 255)
            continue;
        wire.append(char(protocol.size()));
        wire.append(protocol);
    }
    SSL_set_alpn_protos(ssl.get(), reinterpret_cast<const unsigned char*>(wire.constData()), unsigned(wire.size()));
}

// The channel owns the descriptor from here on, even when this returns false: close() or the
// destructor closes it, and the caller must not.
bool TlsChannel::start(int descriptor, const QSslConfiguration& configuration, const QString& peerName)
{
    ossl::ErrorQueueGuard clearErrors;
    // A channel can be started again; this ends the earlier connection and closes its descriptor
    // before the new one is stored.
    close();
    d->descriptor = descriptor;
    d->error.clear();
    d->entries.clear();
    d->encrypted = false;
    d->fatal = false;
    // The BIO relies on EAGAIN to report "not yet". On a blocking descriptor handshake() and
    // read() would hang in recv() instead of returning WantRead.
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0 && !(flags & O_NONBLOCK))
        ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);

    // The order matters: SSL_new() copies the context's settings, so everything set on the context
    // has to come before createConnection(). The server name and ALPN belong to the connection and
    // come after it.
    if (!d->createContext(configuration) || !d->offerCiphers(configuration) || !d->offerCurves(configuration))
        return false;
    d->trustAndVerify(configuration);
    if (!d->useLocalCertificate(configuration) || !d->createConnection())
        return false;
    d->nameThePeer(configuration, peerName);
    d->offerNextProtocols(configuration);
    return true;
}

// To be repeated after wait() while it returns WantRead or WantWrite. Ok means the channel is
// encrypted, not that the certificate was acceptable. Once done, further calls return Ok without
// doing anything.
TlsChannel::Status TlsChannel::handshake()
{
    if (!d->ssl)
        return Status::Failed;
    if (d->encrypted)
        return Status::Ok;
    ossl::ErrorQueueGuard clearErrors;
    errno = 0;
    const int result = SSL_do_handshake(d->ssl.get());
    if (result == 1) {
        d->encrypted = true;
        return Status::Ok;
    }
    const Status status = d->ioStatus(result);
    if (status == Status::WantRead || status == Status::WantWrite)
        return status;
    // Before the handshake is complete a closed connection is a failure too, so Closed is turned
    // into Failed and the text says what happened.
    d->error = handshakeError(status == Status::Closed ? QStringLiteral("the remote host closed the connection") : d->error);
    return Status::Failed;
}

bool TlsChannel::isEncrypted() const
{
    return d->encrypted;
}

QList<QSslError> TlsChannel::peerVerificationErrors() const
{
    QList<QSslError> errors;
    if (!d->ssl || !d->verify)
        return errors;
    for (const VerifyEntry& entry : d->entries) {
        const QSslError error(qtErrorFor(entry.code), entry.certificate);
        // Errors are equal when both kind and certificate are, so the same problem on two
        // certificates of the chain is reported twice, but a repeat on one certificate once.
        if (!errors.contains(error))
            errors.append(error);
    }
    // A borrowed pointer that must not be freed. Without a certificate there is no name to
    // compare, so the list ends with NoPeerCertificate.
    X509* peer = SSL_get0_peer_certificate(d->ssl.get());
    if (!peer) {
        errors.append(QSslError(QSslError::NoPeerCertificate));
        return errors;
    }
    // OpenSSL was not told the expected name, so this is the place where it is checked.
    if (!d->peerNameMatches(peer)) {
        const QSslError mismatch(QSslError::HostNameMismatch, toQt(peer));
        if (!errors.contains(mismatch))
            errors.append(mismatch);
    }
    return errors;
}

qint64 TlsChannel::read(char* data, qint64 maximum, Status* status)
{
    if (!d->ssl || !d->encrypted) {
        *status = Status::Failed;
        return 0;
    }
    // A count of 0 with Ok answers a request for nothing; it does not mark the end of the stream,
    // which is Closed.
    if (maximum <= 0) {
        *status = Status::Ok;
        return 0;
    }
    ossl::ErrorQueueGuard clearErrors;
    size_t got = 0;
    errno = 0;
    const int result = SSL_read_ex(d->ssl.get(), data, size_t(maximum), &got);
    if (result == 1) {
        *status = Status::Ok;
        return qint64(got);
    }
    *status = d->ioStatus(0);
    return 0;
}

qint64 TlsChannel::peek(Status* status)
{
    if (!d->ssl || !d->encrypted) {
        *status = Status::Failed;
        return 0;
    }
    const int pending = SSL_pending(d->ssl.get());
    if (pending > 0) {
        *status = Status::Ok;
        return pending;
    }
    ossl::ErrorQueueGuard clearErrors;
    char byte = 0;
    size_t got = 0;
    errno = 0;
    if (SSL_peek_ex(d->ssl.get(), &byte, 1, &got) == 1) {
        *status = Status::Ok;
        return std::max(1, SSL_pending(d->ssl.get()));
    }
    *status = d->ioStatus(0);
    return 0;
}

qint64 TlsChannel::write(const char* data, qint64 length, Status* status)
{
    if (!d->ssl || !d->encrypted) {
        *status = Status::Failed;
        return 0;
    }
    if (length <= 0) {
        *status = Status::Ok;
        return 0;
    }
    ossl::ErrorQueueGuard clearErrors;
    size_t written = 0;
    errno = 0;
    const int result = SSL_write_ex(d->ssl.get(), data, size_t(length), &written);
    if (result == 1) {
        *status = Status::Ok;
        return qint64(written);
    }
    *status = d->ioStatus(0);
    if (*status == Status::Closed) {
        // Writing to a peer that has gone is a failure, not the end of a stream.
        *status = Status::Failed;
    }
    return 0;
}

qint64 TlsChannel::pendingPlaintext() const
{
    return d->ssl ? SSL_pending(d->ssl.get()) : 0;
}

bool TlsChannel::hasBufferedInput() const
{
    return d->ssl && SSL_has_pending(d->ssl.get()) == 1;
}

TlsChannel::Wait TlsChannel::wait(Status status, int msecs) const
{
    if (d->descriptor < 0)
        return Wait::Failed;
    pollfd entry{d->descriptor, short(status == Status::WantWrite ? POLLOUT : POLLIN), 0};
    int result = 0;
    do {
        result = ::poll(&entry, 1, std::max(0, msecs));
    } while (result < 0 && errno == EINTR);
    if (result < 0)
        return Wait::Failed;
    if (result == 0)
        return Wait::TimedOut;
    // An error or hang-up is "ready" too: the next call reports it.
    return Wait::Ready;
}

void TlsChannel::close()
{
    if (d->ssl) {
        ossl::ErrorQueueGuard clearErrors;
        if (d->encrypted && !d->fatal && !(SSL_get_shutdown(d->ssl.get()) & SSL_SENT_SHUTDOWN))
            SSL_shutdown(d->ssl.get());
        d->ssl.reset();
    }
    d->context.reset();
    if (d->descriptor >= 0) {
        ::close(d->descriptor);
        d->descriptor = -1;
    }
    d->encrypted = false;
}

int TlsChannel::descriptor() const
{
    return d->descriptor;
}

QString TlsChannel::errorString() const
{
    return d->error;
}

QSslCertificate TlsChannel::peerCertificate() const
{
    return d->ssl ? toQt(SSL_get0_peer_certificate(d->ssl.get())) : QSslCertificate();
}

QList<QSslCertificate> TlsChannel::peerCertificateChain() const
{
    QList<QSslCertificate> chain;
    if (!d->ssl)
        return chain;
    if (STACK_OF(X509)* stack = SSL_get_peer_cert_chain(d->ssl.get())) {
        for (int i = 0; i < sk_X509_num(stack); ++i)
            chain.append(toQt(sk_X509_value(stack, i)));
    }
    return chain;
}

QSslCipher TlsChannel::sessionCipher() const
{
    if (!d->ssl || !d->encrypted)
        return QSslCipher();
    const SSL_CIPHER* cipher = SSL_get_current_cipher(d->ssl.get());
    return cipher ? QSslCipher(QString::fromLatin1(SSL_CIPHER_get_name(cipher))) : QSslCipher();
}

QSsl::SslProtocol TlsChannel::sessionProtocol() const
{
    if (!d->ssl || !d->encrypted)
        return QSsl::UnknownProtocol;
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    switch (SSL_version(d->ssl.get())) {
    case TLS1_VERSION:
        return QSsl::TlsV1_0;
    case TLS1_1_VERSION:
        return QSsl::TlsV1_1;
    case TLS1_2_VERSION:
        return QSsl::TlsV1_2;
    case TLS1_3_VERSION:
        return QSsl::TlsV1_3;
    default:
        return QSsl::UnknownProtocol;
    }
    QT_WARNING_POP
}

} // namespace HX
