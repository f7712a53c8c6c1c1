#include "QtClient/server/DownloadManager.h"

#include "QtClient/server/ClientSecurity.h"
#include "QtClient/server/Connector.h"
#include "QtClient/server/ServerConnection.h"
#include "QtClient/server/ServerLinkHooks.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/http/NetworkManager.h"
#include "core/http/NetworkReplyWrapper.h"
#include "core/messaging/MessagingNames.h"

#include <QSslCertificate>
#include <QSslConfiguration>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

std::atomic<long long> g_retryPauseMs{3000};
std::atomic<int> g_dravikFilesetPort{DownloadManager::kDravikFilesetPort};

// The daemon runs with a file-creation mask of 0: a download must not come out writable by all.
constexpr QFile::Permissions kDownloadPermissions =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

const char* const kExecute = "executeDownloadRequest";

bool retriableStatus(qint32 status)
{
    return status < 400 || status >= 500 || status == 408 || status == 429;
}

// The total after the last "/" of a Content-Range value; 0 when there is none ("*" or absent).
qint64 contentRangeTotal(const QByteArray& contentRange)
{
    const qsizetype slash = contentRange.lastIndexOf('/');
    if (slash < 0)
        return 0;
    bool ok = false;
    const qint64 total = contentRange.mid(slash + 1).trimmed().toLongLong(&ok);
    return ok ? total : 0;
}

[[noreturn]] void fileError(const QString& name, const QString& why)
{
    throw std::runtime_error(qstr("Failed to download file %1: %2", name, why).toStdString());
}

} // namespace

QByteArray DownloadRange::toHttpHeader() const
{
    if (start == 0 && !end)
        return QByteArray();
    QByteArray header = "bytes=" + QByteArray::number(start) + '-';
    if (end)
        header += QByteArray::number(*end);
    return header;
}

DownloadError::DownloadError(const QString& what, qint32 status)
    : std::runtime_error(what.toStdString())
    , httpStatus(status)
{
}

DownloadManager::~DownloadManager() = default;

QString DownloadManager::partialPath(const QString& target)
{
    return target + QStringLiteral(".part");
}

void DownloadManager::setRetryPauseForTests(std::chrono::milliseconds pause)
{
    g_retryPauseMs = pause.count();
}

void DownloadManager::setDravikFilesetPortForTests(int port)
{
    g_dravikFilesetPort = port;
}

void DownloadManager::resetForTests()
{
    g_retryPauseMs = 3000;
    g_dravikFilesetPort = kDravikFilesetPort;
}

HX::client::Connector* DownloadManager::catalogConnector()
{
    auto* catalogConnection = HX::serverLinkHooks().catalogConnection;
    HX::ServerConnection* connection = catalogConnection ? catalogConnection() : nullptr;
    return connection ? &connection->connector() : nullptr;
}

QUrl DownloadManager::getCurrentUpstreamUrl() const
{
    auto* catalogConnection = HX::serverLinkHooks().catalogConnection;
    HX::ServerConnection* connection = catalogConnection ? catalogConnection() : nullptr;
    if (!connection || !connection->messagingController())
        return QUrl();
    return QUrl(connection->currentMessagingUpstream(), QUrl::TolerantMode);
}

bool DownloadManager::isConnectedToDravik() const
{
    return getCurrentUpstreamUrl().port() == msg::kNatsDravikPort;
}

QNetworkRequest DownloadManager::prepareDravikRequest(const QUrl& url, std::chrono::seconds timeout) const
{
    ClientSecurity* identity = HX::HXSingleton<ClientSecurity>::instance();
    const CertAndPKey certificate = identity->getCertificate();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate.certificate());
    tls.setPrivateKey(certificate.key());
    // The relays' certificates come from the clients' CA, and only that CA is trusted here.
    tls.setCaCertificates(QSslCertificate::fromPath(identity->caForClientsPath(), QSsl::Pem,
                                                    QSslCertificate::PatternSyntax::FixedString));

    QString host = url.host(QUrl::FullyDecoded);
    if (url.port() > 0)
        host += QLatin1Char(':') + QString::number(url.port());

    QUrl target = url;
    target.setScheme(QStringLiteral("https"));
    target.setHost(getCurrentUpstreamUrl().host());
    target.setPort(g_dravikFilesetPort.load());

    QNetworkRequest request(target);
    request.setSslConfiguration(tls);
    request.setRawHeader("Host", host.toUtf8());
    request.setRawHeader("X-Forwarded-Proto", url.scheme().toUtf8());
    request.setTransferTimeout(int(std::chrono::milliseconds(timeout).count()));
    // The binary protocol's rule for a relay: one that crawls is left.
    request.setAttribute(NetworkPrivate::NetworkReplyWrapper::kProgressFloorAttribute,
                         HX::client::Connector::kRelayFloorBytesPerSecond);
    return request;
}

QNetworkRequest DownloadManager::prepareDirectRequest(const QUrl& url, std::chrono::seconds timeout) const
{
    QNetworkRequest request(url);
    request.setTransferTimeout(int(std::chrono::milliseconds(timeout).count()));
    if (url.port() == kDravikFilesetPort) {
        const CertAndPKey certificate = HX::HXSingleton<ClientSecurity>::instance()->getCertificate();
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(certificate.certificate());
        tls.setPrivateKey(certificate.key());
        request.setSslConfiguration(tls);
    }
    return request;
}

void DownloadManager::downloadUrl(const RequestMetaData& meta, bool allowDirect) const
{
    if (isConnectedToDravik()) {
        HX::client::Connector* connector = catalogConnector();
        const QString relay = getCurrentUpstreamUrl().host();
        if (allowDirect && connector && !connector->relayHostUsable(relay)) {
            LOG_INFO("[DownloadManager::%1] relay %2 failed since the last probe; downloading directly from URL",
                     "downloadUrl", relay);
        } else {
            try {
                QNetworkRequest request = prepareDravikRequest(meta.url, meta.timeout);
                // With somewhere else to go, the relay's first network failure ends its part.
                if (allowDirect)
                    request.setAttribute(NetworkPrivate::NetworkReplyWrapper::kSingleTryAttribute, true);
                LOG_INFO("[DownloadManager::%1] Trying dravik to download via HTTP filesets", "downloadUrl");
                executeDownloadRequest(request, meta);
                return;
            } catch (const std::exception& error) {
                if (!allowDirect)
                    throw;
                const auto* failed = dynamic_cast<const DownloadError*>(&error);
                if (failed && failed->httpStatus < 0 && connector)
                    connector->relayHostFailed(relay, QString::fromUtf8(error.what()));
                LOG_INFO("[DownloadManager::%1] Dravik download failed: %2. Falling back to download directly from "
                         "URL...",
                         "downloadUrl", QString::fromUtf8(error.what()));
            }
        }
    } else if (!allowDirect) {
        throw std::logic_error("Client is not connected to NATS via dravik");
    }
    executeDownloadRequest(prepareDirectRequest(meta.url, meta.timeout), meta);
}

namespace {

// Where a download lands: the caller's open file, or a ".part" file beside the target that takes
// the target's name once whole.
struct Sink {
    QFile& target;
    std::shared_ptr<QFile> file;
    bool staged;

    // On disk before the name is taken, then the name in one step.
    void commit() const
    {
        ::fsync(file->handle());
        file->close();
        const QByteArray from = QFile::encodeName(file->fileName());
        const QByteArray to = QFile::encodeName(target.fileName());
        if (std::rename(from.constData(), to.constData()) != 0)
            fileError(target.fileName(), QString::fromLocal8Bit(std::strerror(errno)));
    }
    void finish() const
    {
        if (staged)
            commit();
    }
};

Sink openSink(const DownloadManager::RequestMetaData& meta)
{
    if (!meta.file)
        fileError(QStringLiteral("None"), QStringLiteral("File was not specified"));
    QFile& target = *meta.file;
    if (target.isOpen()) {
        if (!target.isWritable())
            fileError(target.fileName(), QStringLiteral("File is not open for writing"));
        return {target, meta.file, false};
    }
    if (target.fileName().isEmpty())
        fileError(QStringLiteral("None"), QStringLiteral("File was not specified"));
    auto staged = std::make_shared<QFile>(DownloadManager::partialPath(target.fileName()));
    if (!staged->open(QIODevice::WriteOnly | QIODevice::Append, kDownloadPermissions))
        fileError(target.fileName(), staged->errorString());
    return {target, staged, true};
}

// The part of the range not on disk yet; none when a closed range is whole already (one past its
// end is no range). A staged file beyond a closed range starts over.
std::optional<DownloadRange> remainingRange(const Sink& sink, const DownloadRange& range)
{
    if (!sink.staged && !sink.file->seek(sink.file->size()))
        fileError(sink.target.fileName(), sink.file->errorString());
    if (range.end && range.start + quint64(sink.file->size()) == *range.end + 1)
        return std::nullopt;
    if (range.end && range.start + quint64(sink.file->size()) > *range.end + 1 && sink.staged)
        sink.file->resize(0);
    return DownloadRange{range.start + quint64(sink.file->size()), range.end};
}

// One request of the download, for the judgement of its reply and the log lines.
struct Attempt {
    const QString& name;
    int number;
    qint32 maxRetries;
    QString rangeText;    // the Range header sent, "none" for the whole resource
    QString contentRange; // the reply's Content-Range
};

enum class Verdict { Complete, Retry, GiveUp };

Verdict judgeFailedReply(const NetworkReply& reply, const Sink& sink, const DownloadRange& range, const Attempt& attempt)
{
    const bool retry = retriableStatus(reply.status);
    if (reply.error == QNetworkReply::TimeoutError) {
        LOG_FATAL("[DownloadManager::%1] Timeout while downloading %2 (Range %3, HTTP %4, Content-Range '%5', "
                  "%6 bytes on disk). Retrying... (Attempt %7, %8)",
                  kExecute, attempt.name, attempt.rangeText, reply.status, attempt.contentRange, sink.file->size(),
                  attempt.number, attempt.maxRetries);
    } else {
        LOG_FATAL("[DownloadManager::%1] Failed to download %2 (Range %3, HTTP %4, Content-Range '%5', %6 "
                  "bytes on disk): %7. %8 (Attempt %9, %10)",
                  kExecute, attempt.name, attempt.rangeText, reply.status, attempt.contentRange, sink.file->size(),
                  QString::fromUtf8(reply.body),
                  retry ? QStringLiteral("Retrying...") : QStringLiteral("Not retrying"), attempt.number,
                  attempt.maxRetries);
    }
    // A staged file left by an earlier run may hold the whole resource already, or more than it:
    // the server refuses the range and names the resource's length.
    if (sink.staged && reply.status == 416 && !range.end) {
        const qint64 total = contentRangeTotal(attempt.contentRange.toUtf8());
        if (total > 0 && qint64(range.start) + sink.file->size() == total) {
            LOG_INFO("[DownloadManager::%1] %2 was complete on disk already: %3 bytes", kExecute, attempt.name, total);
            return Verdict::Complete;
        }
        return sink.file->resize(0) ? Verdict::Retry : Verdict::GiveUp;
    }
    return retry ? Verdict::Retry : Verdict::GiveUp;
}

// A reply that came through is complete when the file on disk has the length the reply names.
Verdict judgeReceivedReply(const NetworkReply& reply, const Sink& sink, const DownloadRange& range,
                           const Attempt& attempt)
{
    if (!sink.file->flush())
        fileError(sink.target.fileName(), sink.file->errorString());
    const qint64 sizeOnDisk = qint64(range.start) + sink.file->size();
    qint64 expected = contentRangeTotal(attempt.contentRange.toUtf8());
    if (expected <= 0 && reply.status == 200)
        expected = reply.contentLength;
    // A closed range is complete at its last byte, or at the resource's end before it.
    if (range.end) {
        const qint64 wanted = qint64(*range.end) + 1;
        expected = expected > 0 ? std::min(expected, wanted) : wanted;
    }
    const QString expectedText = expected > 0 ? QString::number(expected) : QStringLiteral("unknown");
    if (expected <= 0 || sizeOnDisk == expected) {
        if (attempt.number > 0) {
            LOG_INFO("[DownloadManager::%1] Downloaded %2 after %3 retries: %4 bytes, expected %5 (Range %6, "
                     "HTTP %7, Content-Range '%8')",
                     kExecute, attempt.name, attempt.number, sizeOnDisk, expectedText, attempt.rangeText, reply.status,
                     attempt.contentRange);
        }
        return Verdict::Complete;
    }
    LOG_FATAL("[DownloadManager::%1] Downloaded %2 after %3 retries: %4 bytes, expected %5 (Range %6, HTTP "
              "%7, Content-Range '%8')",
              kExecute, attempt.name, attempt.number, sizeOnDisk, expectedText, attempt.rangeText, reply.status,
              attempt.contentRange);
    // A short file resumes with the next attempt. Bytes beyond the end cannot be told apart from
    // good ones: a staged file starts over, the caller's own file is left as is.
    if (sizeOnDisk > expected)
        return sink.staged && sink.file->resize(0) ? Verdict::Retry : Verdict::GiveUp;
    return Verdict::Retry;
}

// After the pause between attempts; false when the attempts are used up or the client is
// shutting down.
bool mayRetry(Verdict verdict, int attempt, qint32 maxRetries, const QString& name)
{
    if (isShutdownRequested()) {
        LOG_INFO("[DownloadManager::%1] Not retrying %2: the client is shutting down", kExecute, name);
        return false;
    }
    if (verdict != Verdict::Retry || attempt >= maxRetries)
        return false;
    if (!sleepUnlessShutdown(std::chrono::milliseconds(g_retryPauseMs.load()))) {
        LOG_INFO("[DownloadManager::%1] Not retrying %2: the client is shutting down", kExecute, name);
        return false;
    }
    return true;
}

} // namespace

void DownloadManager::executeDownloadRequest(QNetworkRequest request, const RequestMetaData& meta) const
{
    const Sink sink = openSink(meta);
    const QString name = meta.url.fileName(QUrl::FullyDecoded);
    int attempt = 0;
    qint32 lastFailedStatus = 0;
    for (;;) {
        const std::optional<DownloadRange> remaining = remainingRange(sink, meta.range);
        if (!remaining) {
            sink.finish();
            return;
        }
        const QByteArray rangeHeader = remaining->toHttpHeader();
        // A null value takes the header off.
        request.setRawHeader("Range", rangeHeader.isEmpty() ? QByteArray() : rangeHeader);

        const NetworkReply reply = NetworkManager::blockingGet(request, sink.file);
        const Attempt current{name, attempt, meta.maxRetries,
                              rangeHeader.isEmpty() ? QStringLiteral("none") : QString::fromUtf8(rangeHeader),
                              QString::fromUtf8(reply.replyHeader("Content-Range"))};
        const Verdict verdict = reply.errorString.isEmpty() ? judgeReceivedReply(reply, sink, meta.range, current)
                                                            : judgeFailedReply(reply, sink, meta.range, current);
        if (verdict == Verdict::Complete) {
            sink.finish();
            return;
        }
        lastFailedStatus = reply.status;
        // A relay's part ends at its first network failure (a negated network error, a time-out
        // among them); the caller goes direct from here.
        if (request.attribute(NetworkPrivate::NetworkReplyWrapper::kSingleTryAttribute).toBool()
            && !reply.errorString.isEmpty() && reply.status < 0)
            break;
        if (!mayRetry(verdict, attempt, meta.maxRetries, name))
            break;
        ++attempt;
    }
    throw DownloadError(qstr("[DownloadManager::%1] Failed to download %2 (HTTP %3) after %4 attempts.", kExecute, name,
                             lastFailedStatus, attempt + 1),
                        lastFailedStatus);
}
