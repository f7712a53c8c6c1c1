/*
 * Carries one HTTP exchange from its first reply through retries and redirects to the record that
 * ends it. setReply attaches a reply; while it runs, a successful body is moved into the sink if
 * there is one. When the reply finishes, handleFinished either sends the request again, after
 * putting the sink back, or fills the record, whose JSON body is parsed on a pool thread. The
 * record is emitted once the last reply object is destroyed, and the exchange then deletes itself.
 * The sink position, the retry count and the error texts are shared by all these steps.
 */
#include "core/http/NetworkReplyWrapper.h"

#include "core/foundation/JsonHelpers.h"
#include "core/foundation/Logger.h"
#include "core/http/DownloadReply.h"

#include <QBuffer>
#include <QFileDevice>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTimer>
#include <QtConcurrent>

#include <atomic>

namespace NetworkPrivate {

namespace {

// Shared by all exchanges; atomic so that it can be set in one thread while another schedules a
// retry.
std::atomic<int> g_retryDelayMs{1000};

quintptr address(const void* object)
{
    return reinterpret_cast<quintptr>(object);
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(a.scheme() == QLatin1String("https") ? 443 : 80)
               == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

// The credentials of a request stay with its origin: a hop elsewhere goes without them.
void dropCredentials(QNetworkRequest& request)
{
    for (const QByteArray& name : {QByteArray("Authorization"), QByteArray("HXAdminId"),
                                   QByteArray("HXAdminName"), QByteArray("Cookie")}) {
        request.setRawHeader(name, QByteArray());
        // setRawHeader with an empty value removes the header.
    }
    QSslConfiguration tls = request.sslConfiguration();
    tls.setLocalCertificate(QSslCertificate());
    tls.setPrivateKey(QSslKey());
    request.setSslConfiguration(tls);
    // Removing the Cookie header is not enough: unless loading is manual, Qt adds matching cookies
    // from the jar when it sends the request.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
}

// Our own download replies have no Qt access manager of record and cannot put the peer's
// certificate into a TLS configuration; they tell both themselves.
QNetworkAccessManager* managerOf(QNetworkReply* reply)
{
    if (auto* download = qobject_cast<DownloadReply*>(reply))
        return download->accessManager();
    return reply->manager();
}

QSslCertificate peerCertificateOf(QNetworkReply* reply)
{
    if (auto* download = qobject_cast<DownloadReply*>(reply))
        return download->peerCertificate();
    return reply->sslConfiguration().peerCertificate();
}

} // namespace

NetworkReplyWrapper::NetworkReplyWrapper(const SharedHttpData& body, std::shared_ptr<QIODevice> sink)
    : m_body(body)
{
    m_record.sink = std::move(sink);
    m_timer.start();
    // The watcher lives in this object's thread, so the handler runs there although the parsing
    // does not.
    connect(&m_parseWatcher, &QFutureWatcher<NetworkReply>::finished, this,
            &NetworkReplyWrapper::handleJsonParsingFinished);
    LOG_TRACE("%1, _NetworkReplyWrapper::_NetworkReplyWrapper", address(this));
}

NetworkReplyWrapper::~NetworkReplyWrapper() = default;

void NetworkReplyWrapper::setRetryDelayMs(int milliseconds)
{
    g_retryDelayMs = milliseconds;
}

int NetworkReplyWrapper::retryDelayMs()
{
    return g_retryDelayMs;
}

// Lists failures of the connection, not answers of the server: a 404 or 503 is final.
// OperationCanceledError is absent too, so that an aborted reply ends the exchange instead of
// starting another try.
bool NetworkReplyWrapper::retriableError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return true;
    default:
        return false;
    }
}

bool NetworkReplyWrapper::namesAHost(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return !url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"));
}

// Takes the place of setReply for an exchange that gets no reply. As no reply will be destroyed,
// the record is emitted right here, with status -3 for the missing host, and the exchange deletes
// itself.
void NetworkReplyWrapper::finishUnsent(const QNetworkRequest& request)
{
    m_record.request = request;
    m_record.url = request.url();
    m_record.error = QNetworkReply::HostNotFoundError;
    m_record.status = -int(QNetworkReply::HostNotFoundError);
    m_record.errorString = qstr("Request not sent: the URL %1 names no host", request.url().toString());
    m_record.elapsedMs = m_timer.elapsed();
    LOG_INFO("NetworkReplyWrapper: %1", m_record.errorString);
    Q_EMIT finished(m_record);
    deleteLater();
}

void NetworkReplyWrapper::setReply(QNetworkReply* newReply)
{
    LOG_TRACE("%1, _NetworkReplyWrapper::setReply - reply is : %2", address(this), address(newReply));
    if (reply) {
        // Must come before deleteLater: the destroyed signal of a replaced reply would otherwise
        // reach handleReplyDestroyed and end the exchange while the next try is running.
        reply->disconnect(this);
        reply->deleteLater();
    } else {
        m_record.request = newReply->request();
    }
    reply = newReply;
    if (QIODevice* sink = m_record.sink.get()) {
        if (!sink->isOpen())
            sink->open(QIODevice::ReadWrite);
        // Taken once, at the first reply, so that later tries rewind to the same place. A sink of
        // 500 bytes positioned at 500 gives origin 500 and may be truncated later; positioned at
        // 200 it holds foreign data after the origin, and truncateSinkTo will refuse.
        if (origin == -1 && !sink->isSequential()) {
            origin = sink->pos();
            sinkAtEnd = sink->pos() == sink->size();
        }
        // Each reply has its own status and Content-Range, so each must be checked against the
        // sink again.
        aligned = false;
        // Without a limit Qt reads the whole resource ahead of a sink that falls behind; with
        // one it stops reading from the server until the sink has taken what is buffered.
        reply->setReadBufferSize(kReadBufferSize);
        connect(reply, &QNetworkReply::readyRead, this, &NetworkReplyWrapper::handleReadyRead);
    }
    m_floorRate = std::max<qint64>(0, reply->request().attribute(kProgressFloorAttribute).toLongLong());
    const int transferTimeout = reply->request().transferTimeout();
    // Twice the transfer timeout: 30000 ms gives a window of 60000 ms, and no timeout gives 20000
    // ms. The floor measurement starts afresh with each reply.
    m_floorWindowMs = 2 * qint64(transferTimeout > 0 ? transferTimeout : 10000);
    m_floorSince.invalidate();
    m_floorBytes = 0;
    m_crawled.clear();
    connect(reply, &QNetworkReply::sslErrors, this, &NetworkReplyWrapper::handleSslErrors);
    connect(reply, &QNetworkReply::finished, this, &NetworkReplyWrapper::handleFinished);
    // This signal, not the reply's finished, leads to the end of the exchange; whoever wants the
    // record published calls deleteLater on the reply.
    connect(reply, &QObject::destroyed, this, &NetworkReplyWrapper::handleReplyDestroyed);
}

// The first failure is kept in m_sinkWriteError. A text there stops further reading, rules out
// retries and redirects, and makes fillRecord report an aborted download.
bool NetworkReplyWrapper::writeToSink(const char* data, qint64 length)
{
    QIODevice* sink = m_record.sink.get();
    bool ok = sink->write(data, length) == length;
    // A file buffers its writes: only the flush tells that the data reached the disk.
    if (ok) {
        if (auto* file = qobject_cast<QFileDevice*>(sink))
            ok = file->flush();
    }
    if (!ok && m_sinkWriteError.isEmpty()) {
        m_sinkWriteError = sink->errorString();
        LOG_FATAL("NetworkReplyWrapper: cannot write to the download sink: %1", m_sinkWriteError);
    }
    return ok;
}

void NetworkReplyWrapper::handleReadyRead()
{
    if (!reply || !m_sinkWriteError.isEmpty())
        return;
    // A reply without an HTTP status gives 0 here and is kept out of the sink like an error body.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) {
        // Such a body stays in the reply for the record; under the limit a long one would
        // stall the reply before its end.
        if (reply->readBufferSize() != 0)
            reply->setReadBufferSize(0);
        return;
    }
    // Must happen before the first write and once per reply: it may move and truncate the sink,
    // which would destroy bytes of this same body if done later.
    if (!aligned) {
        aligned = true;
        if (!alignStreamToBody()) {
            reply->abort();
            return;
        }
    }
    // Counts the bytes of this call alone, because aboveFloor adds them to its own sum.
    m_drained = 0;
    if (!drainIntoSink()) {
        reply->abort();
        return;
    }
    if (!aboveFloor(m_drained))
        reply->abort();
}

// Tells whether the body still arrives fast enough. Each time the average since the last restart
// reaches the floor, the measurement restarts, so an early burst cannot make up for a later crawl.
// With a floor of 1024 bytes/s and a window of 20 s, 10240 bytes after 5 s restart it (10240000 >=
// 5120000); the same bytes after 20 s fall short (10240000 < 20480000) and the reply is given up.
// It runs on arriving data, so it does not notice complete silence.
bool NetworkReplyWrapper::aboveFloor(qint64 received)
{
    // Without a floor the answer is yes; once a reply has been given up it stays no until setReply
    // clears the text.
    if (m_floorRate <= 0 || !m_crawled.isEmpty())
        return m_crawled.isEmpty();
    // Measured from the body's first bytes: the connection and the head have their own bounds.
    if (!m_floorSince.isValid()) {
        m_floorSince.start();
        return true;
    }
    m_floorBytes += received;
    const qint64 elapsed = m_floorSince.elapsed();
    if (m_floorBytes * 1000 >= m_floorRate * elapsed) {
        m_floorSince.start();
        m_floorBytes = 0;
        return true;
    }
    if (elapsed < m_floorWindowMs)
        return true;
    m_crawled = qstr("sent %1 bytes in %2 s, below %3 KiB/s", m_floorBytes, elapsed / 1000, m_floorRate / 1024);
    LOG_INFO("NetworkReplyWrapper: %1 is given up: %2", reply->request().url().toString(), m_crawled);
    return false;
}

// Moves what the reply has now into the sink through a buffer that is kept between calls. False
// means a failed write, never a failed read: a read error also ends the loop, and shows up in the
// reply's own error.
bool NetworkReplyWrapper::drainIntoSink()
{
    if (m_chunk.isEmpty())
        m_chunk.resize(kSinkChunkSize);
    // Until the reply has nothing more now: a reply that reads on demand cannot know ahead.
    for (;;) {
        const qint64 n = reply->read(m_chunk.data(), m_chunk.size());
        if (n <= 0)
            break;
        if (!writeToSink(m_chunk.constData(), n))
            return false;
        m_drained += n;
    }
    return true;
}

// Qt continues the handshake only if ignoreSslErrors is called during this slot. Otherwise the
// reply fails with SslHandshakeFailedError, which retriableError accepts, so the exchange may come
// here again with its next try.
void NetworkReplyWrapper::handleSslErrors(const QList<QSslError>& errors)
{
    auto* source = qobject_cast<QNetworkReply*>(sender());
    if (!source)
        return;
    const QSslConfiguration configuration = source->request().sslConfiguration();
    const QSslCertificate peer = peerCertificateOf(source);
    // A peer certificate that is itself listed among the request's CA certificates is decided
    // here, before the policy looks at the errors.
    if (!peer.isNull() && configuration.caCertificates().contains(peer)) {
        source->ignoreSslErrors();
        return;
    }
    if (sslErrorPolicy(configuration.peerVerifyMode(), errors) == 0) {
        source->ignoreSslErrors();
        return;
    }
    for (const QSslError& error : errors)
        LOG_FATAL("SSL Error connecting to hxxserver %1", error.errorString());
}

// Decides what follows a finished reply: a retry after a connection failure, else a redirect, else
// the end. Both kinds of resend first need the sink back at its origin; if that fails, the
// exchange ends with the record of this reply.
void NetworkReplyWrapper::handleFinished()
{
    if (!reply)
        return;
    const QNetworkRequest sent = reply->request();
    const QVariant target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    const QNetworkReply::NetworkError error = reply->error();

    // Retries are counted over the whole exchange and not reset by a redirect: with three of them,
    // an exchange without redirects sends at most four requests. A failed sink would fail again,
    // so it excludes a retry.
    const bool retried = !m_cancelled && m_sinkWriteError.isEmpty() && retriableError(error) && m_record.retries < 3
        && !sent.attribute(kSingleTryAttribute).toBool();
    bool redirected = false;
    QUrl redirectUrl;
    if (!retried && !m_cancelled && m_sinkWriteError.isEmpty() && target.isValid()) {
        redirectUrl = sent.url().resolved(target.toUrl());
        if (sent.url().scheme() == QLatin1String("https") && redirectUrl.scheme() != QLatin1String("https")) {
            m_refusedRedirectError = QNetworkReply::InsecureRedirectError;
            m_refusedRedirect = qstr("Insecure redirect to %1 refused", redirectUrl.toString());
        } else if (m_redirects >= kMaxRedirects) {
            m_refusedRedirectError = QNetworkReply::TooManyRedirectsError;
            m_refusedRedirect = qstr("Too many redirects, the last to %1", redirectUrl.toString());
        } else {
            redirected = true;
        }
        if (!m_refusedRedirect.isEmpty())
            LOG_WARN("NetworkReplyWrapper: %1", m_refusedRedirect);
    }

    if (retried || redirected) {
        // Without this the next body would be written after the partial one of the failed try.
        if (!resetStreamToOrigin()) {
            sinkRestoreFailed = true;
        } else {
            QNetworkRequest copy = sent;
            // The sink now starts with the resource's first byte. Asking again for "bytes=500-"
            // would leave out the first 500 bytes, so this and later tries ask for the whole
            // resource.
            if (rangeDropped)
                copy.setRawHeader("Range", QByteArray());
            if (!redirected) {
                m_record.retries += 1;
                LOG_DEBUG("NetworkReplyWrapper::handleFinished() network error: '%1' on '%4', try no %2, sleeping 1s",
                          reply->errorString(), m_record.retries, sent.url().toString());
                // With this object as context the timer does nothing once the exchange is gone.
                // The finished reply stays attached meanwhile, because resend takes the access
                // manager from it.
                QTimer::singleShot(g_retryDelayMs.load(), this, [this, copy] { resend(copy); });
            } else {
                ++m_redirects;
                copy.setUrl(redirectUrl);
                if (!sameOrigin(sent.url(), redirectUrl))
                    dropCredentials(copy);
                LOG_TRACE("NetworkReplyWrapper::handleFinished(): '%1' is redirected to url '%2'",
                          sent.url().toString(), redirectUrl.toString());
                resend(copy);
            }
            return;
        }
    }
    fillRecord();
}

// Turns the last reply into the record. The order of the blocks is their precedence: the reply's
// own error comes first, and a refused redirect, an unrestored sink, a crawling server and a
// failed sink write may each replace what stands before them. It then either starts the JSON
// parsing or releases the reply, so that the record gets emitted.
void NetworkReplyWrapper::fillRecord()
{
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    m_record.status = status.isValid() ? status.toInt() : -int(error);
    m_record.error = error;
    m_record.url = reply->url();
    m_record.contentLength = reply->header(QNetworkRequest::ContentLengthHeader).toULongLong();
    m_record.lastModified = reply->header(QNetworkRequest::LastModifiedHeader).toDateTime();
    m_record.location = reply->header(QNetworkRequest::LocationHeader).toString();
    if (m_record.location.isEmpty())
        m_record.location = QString::fromUtf8(reply->rawHeader("Location"));
    m_record.peerCertificate = peerCertificateOf(reply);
    m_record.rawHeaders = reply->rawHeaderPairs();
    m_record.cookies = reply->header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>();
    m_record.elapsedMs = m_timer.elapsed();
    LOG_TRACE("HTTP REQUEST %1 done in %2 ms (status %3)", reply->request().url().toString(),
              m_record.elapsedMs, m_record.status);
    if (error != QNetworkReply::NoError)
        m_record.errorString = reply->errorString();
    if (!m_refusedRedirect.isEmpty()) {
        m_record.error = m_refusedRedirectError;
        m_record.errorString = m_refusedRedirect;
    }
    if (sinkRestoreFailed) {
        // An earlier text, such as the network error that called for the retry, is kept; the
        // detail tells why no retry followed.
        if (m_record.errorString.isEmpty())
            m_record.errorString = QStringLiteral("Download aborted");
        m_record.errorDetail = QStringLiteral("the sink could not be restored after a failed attempt");
    }
    if (!m_crawled.isEmpty()) {
        // The reply was aborted by handleReadyRead and would otherwise be reported as cancelled,
        // with the 2xx status of its head. The status becomes -4.
        m_record.error = QNetworkReply::TimeoutError;
        m_record.status = -int(QNetworkReply::TimeoutError);
        m_record.errorString = m_crawled;
    }
    if (!m_sinkWriteError.isEmpty()) {
        m_record.error = QNetworkReply::OperationCanceledError;
        m_record.errorString = QStringLiteral("Download aborted");
        m_record.errorDetail = qstr("the download sink could not be written: %1", m_sinkWriteError);
    }
    if (m_record.sink && error == QNetworkReply::NoError && m_sinkWriteError.isEmpty()) {
        // The last bytes of a successful body.
        if (m_record.status >= 200 && m_record.status <= 299 && reply->bytesAvailable() > 0
            && !drainIntoSink()) {
            m_record.error = QNetworkReply::OperationCanceledError;
            m_record.errorString = QStringLiteral("Download aborted");
            m_record.errorDetail = qstr("the download sink could not be written: %1", m_sinkWriteError);
        }
    }
    // Comes after the sink has taken its share. What remains is, for example, the whole body when
    // there is no sink, or an error body that handleReadyRead left in the reply.
    if (reply->bytesAvailable() > 0)
        m_record.body = reply->readAll();

    // Not anchored at the end, so "application/json; charset=utf-8" matches as well; the optional
    // group admits a versioned vendor type.
    static const QRegularExpression jsonType(QStringLiteral("application/(vnd\\.halvex\\.api\\.v\\d+\\+)?json"));
    const QString contentType = QString::fromUtf8(reply->rawHeader("Content-Type"));
    const bool isJson = !m_record.sink
                     && (jsonType.match(contentType).hasMatch()
                         || contentType.contains(QLatin1String("text/javascript; charset=utf-8")));
    if (isJson) {
        LOG_TRACE("%1, _NetworkReplyWrapper::handleFinished - Json, start parsing", address(this));
        // The static function gets its own copy of the record, so the pool thread touches no
        // member of this object. The reply is not released yet, which holds back the finished
        // signal until the parsed record is in place.
        m_parseWatcher.setFuture(QtConcurrent::run(&NetworkReplyWrapper::parseJson, m_record));
    } else {
        LOG_TRACE("%1, _NetworkReplyWrapper::handleFinished - No Json, done", address(this));
        reply->deleteLater();
    }
}

void NetworkReplyWrapper::resend(QNetworkRequest request)
{
    if (!reply)
        return;
    if (m_cancelled) {
        fillRecord();
        m_record.error = QNetworkReply::OperationCanceledError;
        m_record.status = -int(QNetworkReply::OperationCanceledError);
        m_record.errorString = QStringLiteral("Operation canceled");
        return;
    }
    // The previous try has read from the body device; without the rewind the next one would send
    // only what is left of it.
    if (QIODevice* device = m_body.device())
        device->seek(0);
    // Qt's sendCustomRequest stores the verb in this attribute of the request, so a resend can
    // take it from there.
    const QByteArray verb = request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
    QNetworkAccessManager* manager = managerOf(reply);
    // Nothing is left to send with, so the exchange ends with the record of its last reply.
    if (!manager) {
        fillRecord();
        return;
    }
    setReply(sendNAMCustomRequest(manager, request, verb, m_body));
}

// Runs on a pool thread. For a failed exchange the first of the four keys holding a non-empty
// string becomes the detail: {"detail": "", "message": "Quota full"} gives "Quota full". A
// successful record is searched for none of them.
NetworkReply NetworkReplyWrapper::parseJson(const NetworkReply& record)
{
    NetworkReply copy = record;
    copy.json = jsonParse(copy.body);
    if (!copy.errorString.isEmpty()) {
        const QVariantMap object = copy.json.toMap();
        for (const char* key : {"description", "detail", "error_message", "message"}) {
            const QVariant value = object.value(QLatin1String(key));
            if (value.typeId() == QMetaType::QString && !value.toString().isEmpty()) {
                copy.errorDetail = value.toString();
                break;
            }
        }
    }
    LOG_TRACE("_NetworkReplyWrapper::parseJson - end of parsing");
    return copy;
}

void NetworkReplyWrapper::setNetReply(const NetworkReply& record)
{
    m_record = record;
}

// Puts the parsed copy in place of the record, then releases the reply; the finished signal itself
// follows from handleReplyDestroyed.
void NetworkReplyWrapper::handleJsonParsingFinished()
{
    LOG_TRACE("%1, _NetworkReplyWrapper::handleJsonParsingFinished", address(this));
    setNetReply(m_parseWatcher.result());
    LOG_TRACE("%1, _NetworkReplyWrapper::handleJsonParsingFinished emit finished", address(this));
    if (reply)
        reply->deleteLater();
}

// The pointer is cleared before the signal, so that a receiver calling back into the exchange does
// not reach the destroyed reply. It also runs when the reply's owner deletes it early, and then
// emits the record as far as it was filled. deleteLater lets the emission return before the object
// goes.
void NetworkReplyWrapper::handleReplyDestroyed()
{
    reply = nullptr;
    Q_EMIT finished(m_record);
    deleteLater();
}

void NetworkReplyWrapper::clearNetworkReplyAndFinish()
{
    if (reply) {
        // Set before the abort, because abort may emit finished at once and handleFinished must
        // already see that neither a retry nor a redirect is wanted. A retry still waiting for its
        // timer finds the same flag in resend.
        m_cancelled = true;
        reply->abort();
    } else {
        deleteLater();
    }
}

// Drops what a failed try wrote. With origin 500 and the sink at 800, it seeks to 500 and cuts off
// 300 bytes. A sink still at its origin received nothing and is left as it is.
bool NetworkReplyWrapper::resetStreamToOrigin()
{
    QIODevice* sink = m_record.sink.get();
    if (!sink || origin == -1 || sink->isSequential())
        return true;
    const qint64 position = sink->pos();
    if (position <= origin)
        return true;
    if (!sink->seek(origin)) {
        LOG_FATAL("NetworkReplyWrapper: cannot rewind the download sink to %1", origin);
        return false;
    }
    if (!truncateSinkTo(origin))
        return false;
    LOG_DEBUG("NetworkReplyWrapper::resetStreamToOrigin() discarded %1 bytes from the failed attempt",
              position - origin);
    return true;
}

// Cuts the sink at the given size; the callers have already moved its position there. Allowed only
// if the sink ended at the origin when the exchange began, since otherwise the cut would take data
// the exchange did not write. Files and QBuffer can be cut; another device gives false, and the
// callers then give up.
bool NetworkReplyWrapper::truncateSinkTo(qint64 size)
{
    if (!sinkAtEnd) {
        LOG_FATAL("NetworkReplyWrapper: sink holds data past %1 that is not ours to drop", size);
        return false;
    }
    QIODevice* sink = m_record.sink.get();
    if (auto* file = qobject_cast<QFileDevice*>(sink)) {
        file->flush();
        if (!file->resize(size)) {
            LOG_FATAL("NetworkReplyWrapper: cannot truncate the download sink to %1: %2", size, file->errorString());
            return false;
        }
        return true;
    }
    if (auto* buffer = qobject_cast<QBuffer*>(sink)) {
        buffer->buffer().truncate(size);
        return true;
    }
    LOG_FATAL("NetworkReplyWrapper: download sink cannot be truncated to %1", size);
    return false;
}

// Makes sure that the first body byte belongs where the sink stands when a Range was asked for. A
// partial answer must start at the requested byte; a whole resource is accepted only if the sink
// can be rewound to where that resource begins. False makes handleReadyRead abort the reply before
// anything is written.
bool NetworkReplyWrapper::alignStreamToBody()
{
    QIODevice* sink = m_record.sink.get();
    if (!sink || origin == -1 || sink->isSequential() || !reply)
        return true;
    const QByteArray range = reply->request().rawHeader("Range");
    if (range.isEmpty())
        return true;
    // For "bytes=500-" the text between '=' and '-' gives 500. A suffix range such as "bytes=-500"
    // has nothing there, fails to parse and is refused, as its start is not known in advance.
    const int equals = range.indexOf('=');
    const int dash = equals < 0 ? -1 : range.indexOf('-', equals + 1);
    bool ok = false;
    const qint64 requested = dash < 0 ? 0 : range.mid(equals + 1, dash - equals - 1).trimmed().toLongLong(&ok);
    if (!ok) {
        LOG_FATAL("NetworkReplyWrapper: cannot read the range we sent, '%1', aborting", QString::fromUtf8(range));
        return false;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 206) {
        const QByteArray contentRange = reply->rawHeader("Content-Range");
        const int space = contentRange.indexOf(' ');
        const int rangeDash = space < 0 ? -1 : contentRange.indexOf('-', space + 1);
        bool read = false;
        const qint64 returned = rangeDash < 0 ? 0 : contentRange.mid(space + 1, rangeDash - space - 1).trimmed().toLongLong(&read);
        if (!read) {
            LOG_WARN("NetworkReplyWrapper: 206 for '%1' without a usable Content-Range '%2'",
                     QString::fromUtf8(range), QString::fromUtf8(contentRange));
            return true;
        }
        if (returned != requested) {
            LOG_FATAL("NetworkReplyWrapper: asked for '%1' but the reply carries '%2', aborting",
                      QString::fromUtf8(range), QString::fromUtf8(contentRange));
            return false;
        }
        return true;
    }
    // Text after the dash means a closed range such as "bytes=500-999"; the whole resource would
    // bring bytes beyond its end.
    if (dash + 1 < range.size()) {
        LOG_FATAL("NetworkReplyWrapper: server ignored '%1' and sent the whole resource, aborting", QString::fromUtf8(range));
        return false;
    }
    // Where byte 0 of the resource lies in the sink. Origin 500 with "bytes=500-" gives 0: the
    // download restarts at the sink's beginning. Origin 700 gives 200, so the 200 bytes before the
    // resource are kept. Origin 100 gives -400: the sink lacks the resource's beginning and cannot
    // take a whole one.
    const qint64 offset = origin - requested;
    if (offset < 0) {
        LOG_FATAL("NetworkReplyWrapper: server ignored '%1' and the sink only holds part of the resource, aborting",
                  QString::fromUtf8(range));
        return false;
    }
    if (sink->pos() != offset) {
        LOG_WARN("NetworkReplyWrapper: server ignored '%1', restarting the download at %2", QString::fromUtf8(range), offset);
        if (!sink->seek(offset)) {
            LOG_FATAL("NetworkReplyWrapper: cannot rewind the download sink to %1, aborting", offset);
            return false;
        }
        if (!truncateSinkTo(offset))
            return false;
        // A later resetStreamToOrigin must rewind to the new start, not to the place where the
        // resumed part began.
        origin = offset;
        rangeDropped = true;
    }
    return true;
}

// Used for the first send and for each resend, so that all tries of an exchange choose their
// transport by the same rules. A multipart body goes before a device, and the remaining requests
// are sent without content.
QNetworkReply* sendNAMCustomRequest(QNetworkAccessManager* manager, const QNetworkRequest& request,
                                    const QByteArray& verb, const SharedHttpData& body)
{
    // A download into a sink goes our own way when it can (DownloadReply).
    if (!body.multiPart() && !body.device() && DownloadReply::accepts(manager, request, verb))
        return new DownloadReply(manager, request);
    if (body.multiPart())
        return manager->sendCustomRequest(request, verb, body.multiPart());
    if (body.device())
        return manager->sendCustomRequest(request, verb, body.device());
    // A GET carries no body. Given an (empty) body device, Qt ignores the reply's read-buffer
    // limit and reads a download ahead of its sink without bound.
    if (verb == "GET")
        return manager->sendCustomRequest(request, verb, static_cast<QIODevice*>(nullptr));
    return manager->sendCustomRequest(request, verb, QByteArray());
}

// Returns 0 to ignore the errors, 1 for a host name mismatch and 2 for other errors under
// verification. handleSslErrors acts only on 0; both other values let the connection fail. A
// mismatch gives 1 wherever it stands in the list.
int sslErrorPolicy(QSslSocket::PeerVerifyMode mode, const QList<QSslError>& errors)
{
    if (mode == QSslSocket::VerifyNone || mode == QSslSocket::QueryPeer)
        return 0;
    for (const QSslError& error : errors) {
        // A certificate for another host name is never accepted where the peer is verified.
        if (error.error() == QSslError::HostNameMismatch)
            return 1;
    }
    return 2;
}

} // namespace NetworkPrivate
