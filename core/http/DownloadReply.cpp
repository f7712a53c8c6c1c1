/*
 * Carries out one GET over its own non-blocking connection and presents it as a QNetworkReply.
 * m_phase leads from lookup through connect, handshake, sending and head to the body; a step runs
 * until it would block, then waitFor arms one notifier and the event loop resumes it. A 2xx body
 * stays with the connection until readData pulls it, while other bodies are collected in m_kept.
 * Endings are queued through finishSoon and reported by finish, except for abort, which reports at
 * once. Signal handlers may delete or abort the reply, so the code checks for both after emitting.
 */
#include "core/http/DownloadReply.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/http/DownloadConnections.h"
#include "core/transport/TcpConnect.h"
#include "core/transport/TlsChannel.h"

#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QSocketNotifier>
#include <QSslConfiguration>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

namespace NetworkPrivate {

namespace {

// Atomic, like the counter below, so that they can be read and changed from different threads
// without a lock.
std::atomic<bool> g_enabled{true};
std::atomic<quint64> g_made{0};

// Growth step of m_kept, and the most that one read into it can return.
constexpr qint64 kKeptReadStep = 16 * 1024;
constexpr int kShutdownCheckMs = 1000;

// How Qt's access manager names an HTTP error status.
QNetworkReply::NetworkError errorForStatus(int status)
{
    switch (status) {
    case 400:
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    // Statuses without a case fall into ranges: 502 becomes UnknownServerError, 402
    // UnknownContentError. Anything below 400 would be a protocol failure, but applyHead calls
    // this only from 400 up.
    default:
        if (status > 500)
            return QNetworkReply::UnknownServerError;
        if (status >= 400)
            return QNetworkReply::UnknownContentError;
        return QNetworkReply::ProtocolFailure;
    }
}

QNetworkReply::NetworkError errorForSocket(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

// 300 and 304 are left out on purpose of the list: a Location header with them sets no redirection
// target.
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308;
}

// Header names and values go out as given; a line break or NUL in one would let it write
// further header lines or a second request.
bool isSafeHeaderPart(const QByteArray& part)
{
    return !part.contains('\r') && !part.contains('\n') && !part.contains('\0');
}

bool sameName(const QByteArray& a, const char* b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// True when the URL would be reached directly. A proxy factory takes precedence over the manager's
// fixed proxy, and only its first suggestion counts; an empty list means no proxy.
bool proxyFree(QNetworkAccessManager* manager, const QUrl& url)
{
    // The port is needed even when the URL names none, so the scheme's default of 443 or 80 stands
    // in.
    const quint16 port = quint16(url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80));
    if (QNetworkProxyFactory* factory = manager->proxyFactory()) {
        const QList<QNetworkProxy> proxies = factory->queryProxy(QNetworkProxyQuery(url));
        return proxies.isEmpty() || proxies.first().type() == QNetworkProxy::NoProxy;
    }
    return HX::connectsWithoutProxy(manager->proxy(), url.host(), port, url.scheme().toLower());
}

} // namespace

// The byte source the answer is read from: the connection, plain or through the channel.
class DownloadReply::Connection : public HttpResponseReader::Source {
public:
    explicit Connection(DownloadReply* owner)
        : m_owner(owner)
    {
    }
    qint64 read(char* data, qint64 maximum, Pull* state) override { return m_owner->connectionRead(data, maximum, state); }

private:
    // A plain back pointer: the reply owns this object, so it cannot outlive its target.
    DownloadReply* m_owner;
};

// Decides whether this class can serve the request. It must be a GET marked with
// kDownloadAttribute, for http or https, with a host, without credentials in the URL, reachable
// without a proxy and, for https, with TLS settings the channel supports.
bool DownloadReply::accepts(QNetworkAccessManager* manager, const QNetworkRequest& request, const QByteArray& verb)
{
    // The manager is tested here because proxyFree dereferences it later.
    if (!g_enabled.load() || !manager || verb != "GET" || !request.attribute(kDownloadAttribute).toBool())
        return false;
    const QUrl url = request.url();
    const QString scheme = url.scheme().toLower();
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()
        || !url.userInfo().isEmpty())
        return false;
    if (!proxyFree(manager, url))
        return false;
    QString why;
    if (scheme == QLatin1String("https") && !HX::TlsChannel::supports(request.sslConfiguration(), &why)) {
        LOG_TRACE("[DownloadReply] %1 goes through Qt: %2", url.toString(), why);
        return false;
    }
    return true;
}

void DownloadReply::setEnabled(bool on)
{
    // Affects only later calls of accepts; replies already running carry on.
    g_enabled = on;
}

bool DownloadReply::enabled()
{
    return g_enabled.load();
}

quint64 DownloadReply::madeCount()
{
    // Counts constructed replies and is never lowered, so it is a total, not the number now
    // running.
    return g_made.load();
}

DownloadReply::DownloadReply(QNetworkAccessManager* manager, const QNetworkRequest& request)
    : QNetworkReply(manager)
    , m_manager(manager)
    , m_connection(std::make_unique<Connection>(this))
{
    ++g_made;
    QNetworkRequest stored = request;
    // The reply presents itself as a custom operation with the verb GET, so the stored request has
    // to name that verb.
    stored.setAttribute(QNetworkRequest::CustomVerbAttribute, QByteArray("GET"));
    setRequest(stored);
    setUrl(request.url());
    setOperation(QNetworkAccessManager::CustomOperation);
    // Unbuffered, so that QIODevice does not read ahead into a buffer of its own: a caller's read
    // goes straight to readData, and unread data stays in the connection.
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_transferTimer.setSingleShot(true);
    // A transfer timeout ends like a cancel by the caller, with OperationCanceledError.
    connect(&m_transferTimer, &QTimer::timeout, this, &DownloadReply::abort);
    m_shutdownTimer.setInterval(kShutdownCheckMs);
    m_shutdownTimer.setTimerType(Qt::CoarseTimer);
    connect(&m_shutdownTimer, &QTimer::timeout, this, &DownloadReply::checkShutdown);
    // The exchange connects to the reply after it is made: nothing may happen before that.
    QMetaObject::invokeMethod(this, &DownloadReply::start, Qt::QueuedConnection);
}

DownloadReply::~DownloadReply()
{
    // Gives back the lookup, notifiers and socket of a reply deleted midway; no signal is emitted.
    closeConnection();
}

void DownloadReply::start()
{
    // The reply may have been aborted between its construction and this queued call.
    if (m_phase == Phase::Done)
        return;
    const QNetworkRequest sent = request();
    const QUrl target = sent.url();
    m_tls = target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    // The name the certificate is checked against: the request's own choice if it made one,
    // otherwise the URL's host.
    m_peerName = sent.peerVerifyName().isEmpty() ? target.host() : sent.peerVerifyName();

    // The request as Qt's access manager would send it, minus the content codings we do not
    // undo.
    QByteArray path = target.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (path.isEmpty())
        path = "/";
    // An IPv6 literal has no ACE form, or keeps its colons, and needs brackets in the Host header:
    // ::1 becomes [::1].
    QByteArray host = QUrl::toAce(target.host());
    if (host.isEmpty() || host.contains(':'))
        host = '[' + target.host().toLatin1() + ']';
    // The port is named only when it differs from the scheme's default: https with 8443 appends
    // :8443, with 443 nothing.
    if (target.port() != -1 && target.port() != (m_tls ? 443 : 80))
        host += ':' + QByteArray::number(target.port());
    // A request through a relay names the origin's host, not the relay's.
    const QByteArray givenHost = sent.rawHeader("Host");
    if (!givenHost.isEmpty()) {
        if (!isSafeHeaderPart(givenHost)) {
            fail(QNetworkReply::ProtocolInvalidOperationError, QStringLiteral("The header 'Host' holds a line break"));
            return;
        }
        // Changes the header only. The connection target, the verified name and the reuse key
        // still come from the URL and the request.
        host = givenHost;
    }
    QByteArray bytes = "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\n";
    bool hasCookie = false;
    bool hasAgent = false;
    for (const QByteArray& name : sent.rawHeaderList()) {
        // Host has been written already, and the others govern framing and connection life, which
        // this code settles itself. Passing them on could announce a body that is never sent.
        if (sameName(name, "Host") || sameName(name, "Connection") || sameName(name, "Content-Length")
            || sameName(name, "Transfer-Encoding") || sameName(name, "Keep-Alive"))
            continue;
        const QByteArray value = sent.rawHeader(name);
        if (!isSafeHeaderPart(name) || !isSafeHeaderPart(value)) {
            fail(QNetworkReply::ProtocolInvalidOperationError,
                 QStringLiteral("The header '%1' holds a line break").arg(QString::fromLatin1(name)));
            return;
        }
        hasCookie = hasCookie || sameName(name, "Cookie");
        hasAgent = hasAgent || sameName(name, "User-Agent");
        bytes += name + ": " + value + "\r\n";
    }
    // The jar is consulted only if the request allows it and brings no Cookie header of its own,
    // so two Cookie lines cannot arise.
    const bool loadCookies = sent.attribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Automatic)
                                 .toInt() != QNetworkRequest::Manual;
    if (!hasCookie && loadCookies && m_manager && m_manager->cookieJar()) {
        QByteArray cookies;
        for (const QNetworkCookie& cookie : m_manager->cookieJar()->cookiesForUrl(target)) {
            const QByteArray pair = cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
            // An unfit cookie is left out quietly, whereas an unfit header of the request fails
            // the download.
            if (!isSafeHeaderPart(pair))
                continue;
            if (!cookies.isEmpty())
                cookies += "; ";
            cookies += pair;
        }
        if (!cookies.isEmpty())
            bytes += "Cookie: " + cookies + "\r\n";
    }
    if (!hasAgent)
        bytes += "User-Agent: Mozilla/5.0\r\n";
    bytes += "Connection: Keep-Alive\r\n\r\n";
    m_requestBytes = bytes;
    // The key under which connections are shared. The default port is filled in, so a URL without
    // a port matches one that spells out 443 or 80. The verified name is part of it: a connection
    // checked against one name must not serve a request that asks for another.
    m_origin = QStringLiteral("%1://%2:%3 %4")
                   .arg(target.scheme().toLower(), target.host().toLower())
                   .arg(target.port(m_tls ? 443 : 80))
                   .arg(m_peerName);

    m_shutdownTimer.start();
    progress();
    open();
}

// Finds a connection in order of cost: an idle one, then an address literal that needs no lookup,
// then a lookup by name.
void DownloadReply::open()
{
    if (reuseIdleConnection())
        return;
    const QUrl target = url();
    const QHostAddress literal(target.host());
    if (!literal.isNull()) {
        lookedUp({literal});
        return;
    }
    m_lookupId = QHostInfo::lookupHost(target.host(), this, [this](const QHostInfo& info) {
        // Cleared first, because lookedUp leads to closeConnection, which would otherwise try to
        // abort a lookup that has already ended.
        m_lookupId = -1;
        lookedUp(info.addresses());
    });
}

// Returns true once a connection was taken, even if sending on it has meanwhile failed and been
// dealt with. The caller must then do nothing more.
bool DownloadReply::reuseIdleConnection()
{
    if (!m_manager)
        return false;
    // Plain connections are stored and looked up with a default TLS configuration, so the
    // comparison in the pool holds for them.
    std::unique_ptr<DownloadConnections::Connection> idle =
        DownloadConnections::of(m_manager)->take(m_origin, m_tls ? request().sslConfiguration() : QSslConfiguration());
    if (!idle)
        return false;
    // Verified with these very settings when it was opened.
    m_reused = true;
    m_peerCertificate = idle->peerCertificate;
    if (idle->channel) {
        m_channel = std::move(idle->channel);
        watch(m_channel->descriptor());
        setAttribute(QNetworkRequest::ConnectionEncryptedAttribute, true);
    } else {
        m_descriptor = idle->descriptor;
        // Taken away from the pool's object, whose destructor would otherwise close the socket at
        // the end of this function.
        idle->descriptor = -1;
        watch(m_descriptor);
    }
    m_phase = Phase::Sending;
    sendStep();
    return true;
}

// A kept connection the server closed while we chose it fails before any answer: the request
// goes again on a new one, as Qt's access manager does.
bool DownloadReply::retryOnFreshConnection()
{
    // Only a reused connection that has not yielded a single byte qualifies. After the first byte
    // the server has begun to answer, and starting over would mix two answers.
    if (!m_reused || m_reader.receivedAnything() || m_phase == Phase::Done)
        return false;
    closeConnection();
    m_reused = false;
    // A fresh reader and a send position of 0 make the whole request go out again, with nothing
    // left over from the failed try.
    m_reader = HttpResponseReader();
    m_requestSent = 0;
    m_connectionError = QNetworkReply::NoError;
    m_connectionErrorText.clear();
    m_phase = Phase::Resolving;
    LOG_DEBUG("[DownloadReply] a kept connection to %1 was closed, opening a new one", url().toString());
    // open() asks the pool again. A taken connection has left the pool, so repeated retries run
    // out of idle ones and end in a real connect.
    open();
    return true;
}

// After a clean end the connection may carry the next download of this identity.
void DownloadReply::keepConnection()
{
    // Every condition matters: the body must have ended, the server must allow reuse, and neither
    // the reader nor the channel may hold bytes left over, since those would be read as the start
    // of the next answer.
    const bool clean = m_manager && m_connectionError == QNetworkReply::NoError && m_reader.bodyComplete()
                    && m_reader.keepsAlive() && !m_reader.holdsUnreadBytes()
                    && (m_channel ? m_channel->isEncrypted() && !m_channel->hasBufferedInput() : m_descriptor >= 0);
    if (!clean)
        return;
    auto kept = std::make_unique<DownloadConnections::Connection>();
    kept->origin = m_origin;
    kept->configuration = m_tls ? request().sslConfiguration() : QSslConfiguration();
    kept->peerCertificate = m_peerCertificate;
    kept->channel = std::move(m_channel);
    kept->descriptor = m_descriptor;
    // Ownership has moved to kept. With the channel moved out and the descriptor at -1, the call
    // below finds no socket to close.
    m_descriptor = -1;
    closeConnection(); // the notifiers go; the connection stays open
    DownloadConnections::of(m_manager)->put(std::move(kept));
}

void DownloadReply::watch(int descriptor)
{
    m_readNotifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    m_writeNotifier = new QSocketNotifier(descriptor, QSocketNotifier::Write, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &DownloadReply::handleReadable);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &DownloadReply::handleWritable);
    // A new notifier starts enabled; both stay silent until waitFor or connectNext picks a
    // direction.
    m_readNotifier->setEnabled(false);
    m_writeNotifier->setEnabled(false);
}

void DownloadReply::lookedUp(const QList<QHostAddress>& addresses)
{
    // The reply may have been aborted while the lookup ran.
    if (m_phase == Phase::Done)
        return;
    if (addresses.isEmpty()) {
        fail(QNetworkReply::HostNotFoundError, QStringLiteral("Host %1 not found").arg(url().host()));
        return;
    }
    m_addresses = addresses;
    m_phase = Phase::Connecting;
    connectNext();
}

// Tries the addresses one after another, in the order the lookup gave them. handleWritable calls
// it again when an attempt fails, so with two addresses a refusal by the first leads to the
// second, and the download fails only when the list is empty.
void DownloadReply::connectNext()
{
    // Drops the socket and notifiers of the previous attempt before new ones take their place.
    closeConnection();
    const quint16 port = quint16(url().port(m_tls ? 443 : 80));
    while (!m_addresses.isEmpty()) {
        const QHostAddress address = m_addresses.takeFirst();
        int error = 0;
        const int descriptor = HX::startTcpConnect(address, port, &error);
        if (descriptor < 0) {
            m_lastConnectError = error;
            continue;
        }
        m_descriptor = descriptor;
        watch(descriptor);
        m_writeNotifier->setEnabled(true); // writable once connected
        return;
    }
    // The last recorded error is the one reported; a refusal stands in if none was recorded.
    const int error = m_lastConnectError ? m_lastConnectError : ECONNREFUSED;
    fail(errorForSocket(HX::socketErrorForErrno(error)), HX::socketErrorText(error));
}

// Arms exactly one direction. A socket is writable nearly all the time, so a write notifier left
// on while waiting for data would fire without pause.
void DownloadReply::waitFor(bool readable)
{
    if (m_readNotifier)
        m_readNotifier->setEnabled(readable);
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(!readable);
}

void DownloadReply::handleWritable()
{
    if (m_phase == Phase::Connecting) {
        // Writable means only that the attempt is over; whether it succeeded has to be asked for,
        // and 0 means connected.
        const int result = HX::tcpConnectResult(m_descriptor);
        if (result != 0) {
            m_lastConnectError = result;
            connectNext();
            return;
        }
        progress();
        if (!m_tls) {
            m_phase = Phase::Sending;
            sendStep();
            return;
        }
        m_channel = std::make_unique<HX::TlsChannel>();
        const int descriptor = m_descriptor;
        // Given up before start is called, so that closeConnection closes the socket through the
        // channel alone and not a second time.
        m_descriptor = -1; // the channel owns it now
        if (!m_channel->start(descriptor, request().sslConfiguration(), m_peerName)) {
            fail(QNetworkReply::SslHandshakeFailedError,
                 QStringLiteral("SSL handshake failed: %1").arg(m_channel->errorString()));
            return;
        }
        m_phase = Phase::Handshaking;
        handshakeStep();
        return;
    }
    // After the connect, both directions lead to the same step: TLS may have to write in order to
    // read, and the other way round, so the phase decides and not the direction.
    handleReadable();
}

void DownloadReply::handleReadable()
{
    switch (m_phase) {
    case Phase::Handshaking:
        handshakeStep();
        break;
    case Phase::Sending:
        sendStep();
        break;
    case Phase::ReadingHead:
        readHead();
        break;
    case Phase::ReadingBody:
        if (m_passThrough) {
            // Quiet until the reader runs the connection dry, which asks for the next wait.
            if (m_readNotifier)
                m_readNotifier->setEnabled(false);
            if (m_writeNotifier)
                m_writeNotifier->setEnabled(false);
            // The caller is expected to answer this by reading; readData arms the notifier again
            // once the connection has nothing more.
            Q_EMIT readyRead();
        } else {
            readKeptBody();
        }
        break;
    default:
        break;
    }
}

void DownloadReply::handshakeStep()
{
    const HX::TlsChannel::Status status = m_channel->handshake();
    if (status == HX::TlsChannel::Status::WantRead || status == HX::TlsChannel::Status::WantWrite) {
        // Comes back here through a notifier and continues the same handshake.
        waitFor(status == HX::TlsChannel::Status::WantRead);
        return;
    }
    if (status != HX::TlsChannel::Status::Ok) {
        fail(QNetworkReply::SslHandshakeFailedError, QStringLiteral("SSL handshake failed: %1").arg(m_channel->errorString()));
        return;
    }
    progress();
    // Remembered so that it can travel with the connection into the pool.
    m_peerCertificate = m_channel->peerCertificate();
    const QList<QSslError> errors = m_channel->peerVerificationErrors();
    if (!errors.isEmpty()) {
        const QPointer<DownloadReply> self(this);
        // The handler may call ignoreSslErrors during this signal, which is why m_ignoreAll and
        // m_ignored are read only afterwards.
        Q_EMIT sslErrors(errors);
        if (!self || m_phase == Phase::Done)
            return;
        bool accepted = m_ignoreAll;
        if (!accepted) {
            // Every reported error needs a match. With a self-signed and a host name error,
            // ignoring only the first still fails. An ignored error without a certificate matches
            // that kind of error for any certificate.
            accepted = std::all_of(errors.begin(), errors.end(), [this](const QSslError& error) {
                return std::any_of(m_ignored.begin(), m_ignored.end(), [&](const QSslError& ignored) {
                    return ignored.error() == error.error()
                        && (ignored.certificate().isNull() || ignored.certificate() == error.certificate());
                });
            });
        }
        if (!accepted) {
            fail(QNetworkReply::SslHandshakeFailedError,
                 QStringLiteral("SSL handshake failed: %1").arg(errors.first().errorString()));
            return;
        }
    }
    setAttribute(QNetworkRequest::ConnectionEncryptedAttribute, true);
    const QPointer<DownloadReply> self(this);
    Q_EMIT encrypted();
    if (!self || m_phase == Phase::Done)
        return;
    // The request leaves only from here on, after the certificate errors have been settled; keep
    // this order, or headers and cookies would reach an unaccepted server.
    m_phase = Phase::Sending;
    sendStep();
}

void DownloadReply::sendStep()
{
    while (m_requestSent < m_requestBytes.size()) {
        Pull state = Pull::Data;
        const qint64 n = connectionWrite(m_requestBytes.constData() + m_requestSent, m_requestBytes.size() - m_requestSent,
                                         &state);
        if (n > 0) {
            // A write may take only part of the request; the position carries over to the next
            // call.
            m_requestSent += n;
            progress();
            continue;
        }
        if (state == Pull::WantRead || state == Pull::WantWrite) {
            waitFor(state == Pull::WantRead);
            return;
        }
        if (!retryOnFreshConnection())
            fail(QNetworkReply::RemoteHostClosedError, QStringLiteral("Connection closed"));
        return;
    }
    m_phase = Phase::ReadingHead;
    // Tried at once rather than after a wait; if no answer is there yet, readHead arms the
    // notifier itself.
    readHead();
}

void DownloadReply::readHead()
{
    Pull state = Pull::Data;
    if (!m_reader.readHead(*m_connection, &state)) {
        // An unfinished head is no failure: the reader keeps what it has and goes on at the next
        // call.
        if (state == Pull::WantRead || state == Pull::WantWrite)
            waitFor(state == Pull::WantRead);
        else
            readFailed(state);
        return;
    }
    progress();
    applyHead();
    if (m_phase == Phase::Done)
        return;
    m_phase = Phase::ReadingBody;
    const QPointer<DownloadReply> self(this);
    Q_EMIT metaDataChanged();
    if (!self || m_phase == Phase::Done)
        return;
    // An answer may be complete with its head. No further data would arrive to trigger the end, so
    // it is queued here.
    if (m_reader.bodyComplete()) {
        finishSoon();
        return;
    }
    if (m_passThrough) {
        waitFor(true);
        // Body bytes may have come in together with the head. They are out of the socket already,
        // so the notifier would not announce them.
        Q_EMIT readyRead();
    } else {
        readKeptBody();
    }
}

// What the answer's head says, set on the reply as Qt's access manager sets it.
void DownloadReply::applyHead()
{
    const int status = m_reader.status();
    // Comes before the cookie step below, which reads the Set-Cookie fields back through header().
    for (const auto& [name, value] : m_reader.fields())
        setRawHeader(name, value);
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, m_reader.reason());
    setAttribute(QNetworkRequest::Http2WasUsedAttribute, false);
    const QByteArray location = m_reader.field("Location");
    // The target is only recorded; nothing here follows it.
    if (isRedirect(status) && !location.isEmpty())
        setAttribute(QNetworkRequest::RedirectionTargetAttribute, QUrl::fromEncoded(location));

    const bool saveCookies = request().attribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Automatic)
                                 .toInt() != QNetworkRequest::Manual;
    if (saveCookies && m_manager && m_manager->cookieJar()) {
        const QList<QNetworkCookie> cookies = header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>();
        if (!cookies.isEmpty())
            m_manager->cookieJar()->setCookiesFromUrl(cookies, url());
    }
    // Decides the path of the body: 2xx is left for readData to pull, all else is gathered by
    // readKeptBody.
    m_passThrough = status >= 200 && status <= 299;
    if (status >= 400) {
        // Held back until finish, so that the body of an error answer can still be read in full. A
        // later connection failure replaces it through fail.
        m_pendingError = errorForStatus(status);
        m_pendingErrorText = QStringLiteral("Error transferring %1 - server replied: %2")
                                 .arg(url().toString(), QString::fromLatin1(m_reader.reason()));
    }
}

// The answer could not be read further: the connection's own failure, a cut, or a protocol
// error. Each outweighs an error status already read.
void DownloadReply::readFailed(Pull state)
{
    Q_UNUSED(state);
    if (retryOnFreshConnection())
        return;
    // The order is from specific to general: an error noted by connectionRead, then a body cut
    // short, then the reader's own complaint.
    if (m_connectionError != QNetworkReply::NoError)
        fail(m_connectionError, m_connectionErrorText);
    else if (m_reader.wasCut())
        fail(QNetworkReply::RemoteHostClosedError, QStringLiteral("Connection closed"));
    else
        fail(QNetworkReply::ProtocolFailure,
             m_reader.errorString().isEmpty() ? QStringLiteral("Invalid HTTP response") : m_reader.errorString());
}

// Gathers the body of an answer outside 2xx until the connection runs dry or the body ends, then
// announces whatever arrived with a single readyRead.
void DownloadReply::readKeptBody()
{
    qint64 got = 0;
    for (;;) {
        const qsizetype before = m_kept.size();
        m_kept.resize(before + kKeptReadStep);
        Pull state = Pull::Data;
        const qint64 n = m_reader.readBody(m_kept.data() + before, kKeptReadStep, *m_connection, &state);
        // Cuts the buffer back to what was read: from 0 it grows to 16384, and a read of 5000
        // leaves 5000. Without this, unread filler would count as body.
        m_kept.resize(before + n);
        got += n;
        if (n > 0)
            continue;
        if (state == Pull::WantRead || state == Pull::WantWrite)
            waitFor(state == Pull::WantRead);
        else if (state == Pull::End)
            finishSoon();
        else
            readFailed(state);
        break;
    }
    if (got > 0) {
        progress();
        // Comes last, since a handler may delete the reply. An end found in the loop was only
        // queued, so finished follows this signal.
        Q_EMIT readyRead();
    }
}

// Feeds the response reader and translates the result of the channel or socket into a Pull state.
// Details of a failure go into m_connectionError, where readFailed looks first.
qint64 DownloadReply::connectionRead(char* data, qint64 maximum, Pull* state)
{
    if (m_channel) {
        HX::TlsChannel::Status status = HX::TlsChannel::Status::Ok;
        const qint64 n = m_channel->read(data, maximum, &status);
        switch (status) {
        case HX::TlsChannel::Status::Ok:
            *state = Pull::Data;
            break;
        // The channel may need either direction during a read, so both waits are passed on.
        case HX::TlsChannel::Status::WantRead:
            *state = Pull::WantRead;
            break;
        case HX::TlsChannel::Status::WantWrite:
            *state = Pull::WantWrite;
            break;
        case HX::TlsChannel::Status::Closed:
            *state = Pull::End;
            break;
        case HX::TlsChannel::Status::Failed:
            *state = Pull::Error;
            m_connectionError = QNetworkReply::UnknownNetworkError;
            m_connectionErrorText = m_channel->errorString();
            break;
        }
        return n;
    }
    if (m_descriptor < 0) {
        *state = Pull::Error;
        m_connectionError = QNetworkReply::UnknownNetworkError;
        m_connectionErrorText = QStringLiteral("Not connected");
        return 0;
    }
    ssize_t n = 0;
    do {
        // A signal may interrupt the call before any data arrives; that is no failure, so it is
        // repeated.
        n = ::recv(m_descriptor, data, size_t(maximum), 0);
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
        *state = Pull::Data;
        return n;
    }
    // The peer has closed its side. Whether that ends the body or cuts it is for the reader to
    // judge, so no error is noted.
    if (n == 0) {
        *state = Pull::End;
        return 0;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
        *state = Pull::WantRead;
        return 0;
    }
    // Saved at once, because a later call may overwrite errno.
    const int error = errno;
    *state = Pull::Error;
    m_connectionError = errorForSocket(HX::socketErrorForErrno(error));
    m_connectionErrorText = HX::socketErrorText(error);
    return 0;
}

qint64 DownloadReply::connectionWrite(const char* data, qint64 length, Pull* state)
{
    if (m_channel) {
        HX::TlsChannel::Status status = HX::TlsChannel::Status::Ok;
        // Unlike connectionRead this notes no error details: a closed or failed channel both
        // become Error, and sendStep either retries or reports a closed connection.
        const qint64 n = m_channel->write(data, length, &status);
        *state = status == HX::TlsChannel::Status::Ok          ? Pull::Data
               : status == HX::TlsChannel::Status::WantRead  ? Pull::WantRead
               : status == HX::TlsChannel::Status::WantWrite ? Pull::WantWrite
                                                             : Pull::Error;
        return n;
    }
    ssize_t n = 0;
    do {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
        // which by default ends the process.
        n = ::send(m_descriptor, data, size_t(length), MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n >= 0) {
        *state = Pull::Data;
        return n;
    }
    *state = (errno == EAGAIN || errno == EWOULDBLOCK) ? Pull::WantWrite : Pull::Error;
    return 0;
}

// Serves both kinds of body: kept bytes first, otherwise straight from the connection. Returns 0
// when there is nothing right now, and never blocks.
qint64 DownloadReply::readData(char* data, qint64 maxlen)
{
    const qsizetype kept = m_kept.size() - m_keptPos;
    if (kept > 0) {
        // With 20000 bytes kept and 16384 already read, a call for 16384 returns the remaining
        // 3616.
        const qint64 n = std::min<qint64>(kept, maxlen);
        std::memcpy(data, m_kept.constData() + m_keptPos, size_t(n));
        m_keptPos += n;
        return n;
    }
    if (!m_passThrough || m_phase != Phase::ReadingBody)
        return 0;
    qint64 n = 0;
    // Keeps pulling until the caller's buffer is full or the connection runs dry. Only the latter
    // arms a notifier; after a full buffer the caller has to read again.
    while (n < maxlen) {
        Pull state = Pull::Data;
        const qint64 got = m_reader.readBody(data + n, maxlen - n, *m_connection, &state);
        if (got > 0) {
            n += got;
            continue;
        }
        if (state == Pull::WantRead || state == Pull::WantWrite) {
            waitFor(state == Pull::WantRead);
        } else if (state == Pull::End) {
            // Told from the event loop, never inside a read.
            finishSoon();
        } else {
            readFailed(state);
        }
        break;
    }
    if (n > 0)
        progress();
    // The last read may end exactly with the body, before any read is told of its end.
    if (m_reader.bodyComplete())
        finishSoon();
    return n;
}

// Counts what is held in memory: unread kept bytes, the reader's buffer and the channel's
// plaintext. Bytes still waiting in the socket are not included, so 0 does not prove that a read
// would return nothing.
qint64 DownloadReply::bytesAvailable() const
{
    qint64 available = QNetworkReply::bytesAvailable() + (m_kept.size() - m_keptPos);
    if (m_passThrough && m_phase == Phase::ReadingBody && !m_reader.bodyComplete())
        available += m_reader.bufferedBody() + (m_channel ? m_channel->pendingPlaintext() : 0);
    return available;
}

void DownloadReply::setReadBufferSize(qint64 size)
{
    // Nothing is read ahead of the reader; the size is only kept.
    QNetworkReply::setReadBufferSize(size);
}

// Restarts the timer whenever something moves, so the timeout limits silence and not the whole
// transfer: with 30000 ms, data every 10 seconds never trips it. A timeout of 0 leaves the timer
// off.
void DownloadReply::progress()
{
    const int timeout = request().transferTimeout();
    if (timeout > 0)
        m_transferTimer.start(timeout);
}

void DownloadReply::checkShutdown()
{
    // Nothing may follow the call below, as its signals can lead to the reply being deleted.
    if (isShutdownRequested())
        abort();
}

// Records the error and lets go of the connection, but emits nothing, so it can be called from
// inside a read or a step. With the notifiers gone no further step runs before finish.
void DownloadReply::fail(QNetworkReply::NetworkError code, const QString& text)
{
    if (m_phase == Phase::Done)
        return;
    m_pendingError = code;
    m_pendingErrorText = text;
    closeConnection();
    finishSoon();
}

void DownloadReply::finishSoon()
{
    // One read may report the end twice, by its state and by the completed body; the flag keeps it
    // to a single queued call. After an abort there is nothing left to report.
    if (m_finishQueued || isFinished())
        return;
    m_finishQueued = true;
    QMetaObject::invokeMethod(this, &DownloadReply::finish, Qt::QueuedConnection);
}

void DownloadReply::finish()
{
    m_finishQueued = false;
    // An abort may have come between the queuing and this call and has then emitted its own
    // signals.
    if (isFinished())
        return;
    m_phase = Phase::Done;
    // Must come before closeConnection, which would shut the socket that is to be kept. After a
    // failure there is no socket left, and nothing is kept.
    keepConnection();
    closeConnection();
    m_transferTimer.stop();
    m_shutdownTimer.stop();
    // An end without a complete body and without a recorded error is reported as a lost
    // connection, so a truncated download cannot pass as a success.
    if (m_pendingError == QNetworkReply::NoError && !m_reader.bodyComplete()) {
        m_pendingError = QNetworkReply::RemoteHostClosedError;
        m_pendingErrorText = QStringLiteral("Connection closed");
    }
    if (m_pendingError != QNetworkReply::NoError)
        setError(m_pendingError, m_pendingErrorText);
    // Error and finished state are both set before the first signal, so that handlers see the
    // final state.
    setFinished(true);
    const QPointer<DownloadReply> self(this);
    if (m_pendingError != QNetworkReply::NoError)
        Q_EMIT errorOccurred(m_pendingError);
    if (!self)
        return;
    Q_EMIT readChannelFinished();
    if (self)
        Q_EMIT finished();
}

// Ends the download at once and emits directly, not through the queue. The connection is closed
// and not pooled, since an answer may still be under way on it.
void DownloadReply::abort()
{
    if (isFinished())
        return;
    m_phase = Phase::Done;
    closeConnection();
    m_transferTimer.stop();
    m_shutdownTimer.stop();
    // Kept bytes are dropped as well, so nothing can be read after a cancel.
    m_kept.clear();
    m_keptPos = 0;
    m_pendingError = QNetworkReply::OperationCanceledError;
    m_pendingErrorText = QStringLiteral("Operation canceled");
    setError(m_pendingError, m_pendingErrorText);
    // Makes a finish that is still queued return without effect.
    setFinished(true);
    const QPointer<DownloadReply> self(this);
    Q_EMIT errorOccurred(QNetworkReply::OperationCanceledError);
    if (self)
        Q_EMIT finished();
}

// Releases whatever is held and resets each member, so it may be called repeatedly and in any
// phase.
void DownloadReply::closeConnection()
{
    if (m_lookupId >= 0) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
    }
    // This may run inside a notifier's own signal.
    for (QSocketNotifier* notifier : {m_readNotifier, m_writeNotifier}) {
        if (notifier) {
            // Silenced before the socket is closed: the system may hand the same number to a new
            // socket, which this notifier would then watch.
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    }
    m_readNotifier = nullptr;
    m_writeNotifier = nullptr;
    if (m_channel) {
        // The channel closes its own descriptor; m_descriptor is -1 while a channel holds the
        // socket.
        m_channel->close();
        m_channel.reset();
    }
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
}

void DownloadReply::ignoreSslErrors()
{
    // Takes effect if set before the handshake ends or from within the sslErrors signal; later the
    // decision has been made.
    m_ignoreAll = true;
}

void DownloadReply::ignoreSslErrorsImplementation(const QList<QSslError>& errors)
{
    // Replaces an earlier list instead of adding to it.
    m_ignored = errors;
}

void DownloadReply::sslConfigurationImplementation(QSslConfiguration& configuration) const
{
    // Returns the settings the request was made with; nothing learned in the handshake, such as
    // the peer's certificate, is added.
    configuration = request().sslConfiguration();
}

} // namespace NetworkPrivate
