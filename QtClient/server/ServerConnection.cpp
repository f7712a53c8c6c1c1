#include "QtClient/server/ServerConnection.h"

#include "QtClient/server/ClientSecurity.h"
#include "QtClient/server/FilesetSyncProcessor.h"
#include "QtClient/server/ServerLinkHooks.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/server/ServerRequestAbstractMock.h"
#include "QtClient/status/StatusServer.h"

#include "core/foundation/GpbMetaTypes.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/foundation/MachineIdentity.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/qstr.h"
#include "core/inventory/LoggedOnUsers.h"
#include "core/messaging/MessagingControllerBase.h"
#include "core/messaging/MessagingNames.h"
#include "core/transport/DravikReply.h"
#include "core/transport/DravikRequestCodes.h"
#include "core/transport/GPBUtilities.h"
#include "core/transport/SslSocket.h"
#include "core/transport/serverReply.h"

#include <google/protobuf/message.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QEventLoop>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QtDebug>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace HX {

bool ServerConnection::qaMode_ = false;
QSet<ServerRequestAbstractMock*> ServerConnection::qaMocks_;
quint32 ServerConnection::qaUnknownMocks_ = 0;

namespace {

constexpr int kReplyWaitMs = 30000;
constexpr std::chrono::milliseconds kBusTimeout{3000};
const ServerConnection::RetryMechanism kSendRetries{20, 1000, 10000};

struct RetrySeams {
    std::mutex lock;
    bool retriesInTests = false;
    std::function<void(std::chrono::milliseconds)> sleep;
};

RetrySeams& retrySeams()
{
    static RetrySeams seams;
    return seams;
}

ClientSecurity* identity()
{
    return HXSingleton<ClientSecurity>::instance();
}

QString codeText(quint32 code)
{
    return HX::dravik::codeLetters(code);
}

ServerConnection::ReplyDevice bufferDevice(const QByteArray& bytes)
{
    auto* buffer = new QBuffer();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return ServerConnection::ReplyDevice(buffer);
}

// Clears a flag on every way out of a scope.
struct ClearOnExit {
    bool& flag;
    ~ClearOnExit() { flag = false; }
};

} // namespace

ServerConnection::ServerConnection(QObject* parent, ServerLinkOwner* owner)
    : QObject(parent)
    , routing_(std::make_unique<client::RequestRouting>())
    , connector_(this)
    , owner_(owner)
    , filesetSyncProcessor_(std::make_unique<FilesetSyncProcessor>())
{
    FilesetSyncProcessor::initTempStorage();
    register_gpb_server_meta_types();
    if (owner_)
        policyManager_ = owner_->makePolicyManager(*this);
    provideInventoryAnswers();
    PrefManager* prefs = HXSingleton<PrefManager>::instance();
    connect(prefs, &PrefManager::preferencesChanged, this, &ServerConnection::onPrefsChanged);
    connect(&connector_, &client::Connector::currentUpstreamChanged, this, &ServerConnection::currentUpstreamChanged);
    onPrefsChanged(prefs);
}

ServerConnection::~ServerConnection() { Q_EMIT ending(); }

void ServerConnection::setFeatureFlags(const gpb_server::FeatureFlags& flags)
{
    featureFlags_ = flags;
    Q_EMIT httpsStorageChanged(flags.is_http_filesets_enabled() ? filesetSyncProcessor_.get() : nullptr);
}

void ServerConnection::onPrefsChanged(PrefManager* prefs)
{
    LOG_DEBUG("[%1] Preferences have changed", "onPrefsChanged");
    bool dravikRouting;
    {
        QMutexLocker lock(&PrefManager::configLock());
        dravikRouting = prefs->dravikRouting;
    }
    routing_->dravikRoutingActive(dravikRouting);
    connector_.configure(*prefs);
}

void ServerConnection::initServer(bool imagingMode, int lastModelVersion, msg::MessagingControllerBase* controller)
{
    setLastAllowed(false);
    imagingMode_ = imagingMode;
    userId_ = ucgid_t();
    lastModelVersion_ = lastModelVersion;
    restrictionsNeeded_ = true;
    archived_ = false;
    messagingController_ = controller;
    filesetSyncProcessor_->init(controller);
    // Cached: nothing has run yet at start.
    blocked_ = runBlockerScript(false);
}

void ServerConnection::provideInventoryAnswers()
{
    if (auto* provide = serverLinkHooks().provideInventoryAnswers)
        provide(this);
    // The identities carry the configured client name.
    LoggedOnUsers::clientNameSource() = [] {
        QMutexLocker lock(&PrefManager::configLock());
        return HXSingleton<PrefManager>::instance()->clientName;
    };
}

bool ServerConnection::runBlockerScript(bool withoutCache)
{
    return owner_ && policyManager_ ? owner_->runBlockerScript(*policyManager_, withoutCache) : false;
}

void ServerConnection::setLastAllowed(bool allowed)
{
    if (allowed == lastAllowed_)
        return;
    lastAllowed_ = allowed;
    StatusServer::instance()->setClientLock(!allowed);
    Q_EMIT lockStatusChanged(!allowed);
}

bool ServerConnection::runBlockerScriptWithoutCache()
{
    blocked_ = runBlockerScript(true);
    return blocked_;
}

QString ServerConnection::getForkMeaning(char fork)
{
    return fork == 'D' ? QStringLiteral("data") : QStringLiteral("resource");
}

QString ServerConnection::currentUpstream() const
{
    return connector_.currentUpstream();
}

QString ServerConnection::currentUpstreamHost() const
{
    return connector_.currentUpstreamHost();
}

quint16 ServerConnection::currentUpstreamPort() const
{
    return connector_.currentUpstreamPort();
}

QString ServerConnection::currentMessagingUpstream() const
{
    msg::MessagingControllerBase* controller = messagingController_;
    return controller ? QString::fromStdString(controller->currentMessagingUpstream()) : QString();
}

// ---- retries ----

void ServerConnection::QAsetRetriesInTests(bool on)
{
    std::lock_guard<std::mutex> lock(retrySeams().lock);
    retrySeams().retriesInTests = on;
}

void ServerConnection::QAsetRetrySleep(std::function<void(std::chrono::milliseconds)> sleep)
{
    std::lock_guard<std::mutex> lock(retrySeams().lock);
    retrySeams().sleep = std::move(sleep);
}

void ServerConnection::resetForTests()
{
    QAsetRetriesInTests(false);
    QAsetRetrySleep({});
    qaMode_ = false;
    qaMocks_.clear();
    qaUnknownMocks_ = 0;
}

bool ServerConnection::wait_for_retry(unsigned attempt, const RetryMechanism& mechanism, const char* name,
                                      const QString& reason, bool retry)
{
    if (!retry || isShutdownRequested()) {
        LOG_INFO("[%1] Operation failed (reason = %2) - %3", name, reason, currentUpstream());
        return false;
    }
    // A changed file reaches onPrefsChanged before the next try.
    HXSingleton<PrefManager>::instance()->readConfig(true, true);
    const std::chrono::milliseconds delay(
        std::min<qint64>(mechanism.maxDelayMs, static_cast<qint64>(attempt + 1) * mechanism.stepMs));
    bool retriesAllowed;
    std::function<void(std::chrono::milliseconds)> sleep;
    {
        std::lock_guard<std::mutex> lock(retrySeams().lock);
        retriesAllowed = !isUnitTesting() || retrySeams().retriesInTests;
        sleep = retrySeams().sleep;
    }
    if (attempt < mechanism.maxRetries && retriesAllowed) {
        LOG_INFO("[%1] Operation failed (reason = %2) - sleep %3 and retry (%4/%5) - %6", name, reason, delay,
                 attempt + 1, mechanism.maxRetries, currentUpstream());
        // Timers and queued signals may run here; a request one of them starts meets busy_.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1000);
        std::chrono::milliseconds slept = delay;
        if (sleep) {
            sleep(delay);
        } else {
            // A shutdown cuts the sleep short: the line then says what was slept.
            const auto start = std::chrono::steady_clock::now();
            if (!sleepUnlessShutdown(delay))
                slept = std::min(delay, std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - start));
        }
        LOG_INFO("[%1] slept %2 - retrying.", name, slept);
        lostUntilExchange_ = true;
        Q_EMIT connectionLost();
        return true;
    }
    LOG_INFO("[%1] reached max retry count - try next dravik if possible", name);
    return false;
}

// ---- sending ----

HX::SslSocketHandle ServerConnection::getSocket(const DravikRequest& header)
{
    return connector_.socket(routing_->destination(header));
}

ServerConnection::ReplyDevice ServerConnection::sendRequestViaNats(const DravikRequest& header,
                                                                   const QByteArray& payload)
{
    msg::MessagingControllerBase* controller = messagingController_;
    if (!controller || busSkipped_ || !isNatsCompatible(header.requestCode))
        return ReplyDevice();
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setByteOrder(QDataStream::BigEndian);
        header.toStream(stream);
    }
    bytes.append(payload);
    try {
        const msg::Message reply =
            controller->request(msg::Message(msg::kTopicServerClientRequest, bytes, {}, ucgid_t()), kBusTimeout, {});
        lastReplyOverBus_ = true;
        return bufferDevice(reply.payload());
    } catch (const std::exception& error) {
        LOG_INFO("ServerConnection::sendRequest failing to send request of type %1: %2.. Continuing with direct "
                 "connections.",
                 codeText(header.requestCode), error.what());
    }
    return ReplyDevice();
}

ServerConnection::ReplyDevice ServerConnection::answerFromMocks(const DravikRequest& header, const QByteArray& payload)
{
    const ServerRequestAbstractMock::Request request(header, payload);
    for (ServerRequestAbstractMock* mock : std::as_const(qaMocks_)) {
        if (!mock->matches(request))
            continue;
        const QByteArray answer = mock->sendRequest(request);
        return bufferDevice(answer);
    }
    ++qaUnknownMocks_;
    qWarning().noquote() << "Request" << codeText(header.requestCode)
               << "was attempted, but no mocks matched it. You might want to create the corresponding "
                  "ServerRequestMock. Tip: add a breakpoint in ServerConnection, line"
               << 252;
    return ReplyDevice();
}

ServerConnection::ReplyDevice ServerConnection::sendRequest(const DravikRequest& header, const char* requester,
                                                            const QByteArray& payload)
{
    if (busy_) {
        LOG_INFO("[%1] Could not send request %2, already busy sending a request.", "sendRequest", header.debugString());
        return ReplyDevice();
    }
    busy_ = true;
    ClearOnExit clearBusy{busy_};
    lastReplyOverBus_ = false;
    LOG_TRACE("[%1] Send request %2 (requester=%3).", "sendRequest", header.debugString(), requester);

    if (qaMode_)
        return answerFromMocks(header, payload);

    if (identity()->getCertificate().isNull()) {
        bool serverSet = false;
        {
            QMutexLocker lock(&PrefManager::configLock());
            serverSet = HXSingleton<PrefManager>::instance()->server.isSet();
        }
        // A computer nobody has configured yet waits for a server: said once, not at every try.
        if (!serverSet) {
            if (!std::exchange(noServerSaid_, true))
                LOG_INFO("[%1] No server is set: nothing is sent until one is configured.", "sendRequest");
            return ReplyDevice();
        }
        noServerSaid_ = false;
        missingCertificateLines_.say(LogLevel::INFO, QStringLiteral("no certificate"),
                                     qstr("[%1] Could not send request %2, no certificate yet, server will reject "
                                          "connection.", "sendRequest", header.debugString()));
        missingCertificateLines_.sayDueSums();
        return ReplyDevice();
    }
    noServerSaid_ = false;
    missingCertificateLines_.clear();

    const bool nested = connector_.inLoop();
    connector_.initLoop();
    struct ExitLoop {
        client::Connector& connector;
        ~ExitLoop() { connector.exitLoop(); }
    } exitLoop{connector_};

    unsigned attempt = 0;
    for (;;) {
        if (ReplyDevice bus = sendRequestViaNats(header, payload))
            return bus;

        QString reason;
        // Fileset downloads stream bulk data: they take the socket's direct mode.
        HX::SslSocketHandle socket = connector_.socket(
            routing_->destination(header), header.requestCode == HX::dravik::DR_REQUEST_DOWNLOAD_ALL_FILESET_FILES);
        if (!socket) {
            reason = QStringLiteral("could not connect");
        } else {
            const int written = socket->write(header);
            LOG_TRACE("[%1] Send request %2. nBytesWritten = %3", "sendRequest", codeText(header.requestCode), written);
            if (written != header.getSize())
                reason = QStringLiteral("Could not write complete message");
            else if (!payload.isEmpty() && socket->writeRawData(payload.constData(), payload.size()) < payload.size())
                reason = QStringLiteral("could not write complete request payload");
        }
        if (reason.isEmpty()) {
            if (messagingController_ && isNatsCompatible(header.requestCode))
                LOG_INFO("[%1] Sent request %2 over direct connection worked.", "sendRequest",
                         codeText(header.requestCode));
            return ReplyDevice(socket.release());
        }
        // A request that was not sent whole is not handed back: the caller would read a reply
        // to a request the peer never got.
        socket.reset();

        if (wait_for_retry(attempt, kSendRetries, "sendRequest", reason, !nested) && !isShutdownRequested() && !nested) {
            attempt = connector_.skipDeadUpstream() ? 0 : attempt + 1;
            continue;
        }
        if (!nested && !isShutdownRequested() && connector_.forceNext()) {
            attempt = 0;
            continue;
        }
        break;
    }
    if (!nested)
        connector_.resetUpstreamList("sendRequest");
    return ReplyDevice();
}

ServerConnection::ReplyDevice ServerConnection::sendRequest(DravikRequest header,
                                                            const google::protobuf::Message& message,
                                                            const char* requester)
{
    std::string bytes;
    if (!message.SerializeToString(&bytes)) {
        LOG_FATAL("[%1] Send request %2. Could not get serialize message, doing nothing", "sendRequest",
                  codeText(header.requestCode));
        return ReplyDevice();
    }
    header.param3 = static_cast<quint32>(bytes.size());
    return sendRequest(header, requester, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

bool ServerConnection::sendRequestWithGpb(unsigned int code, const google::protobuf::Message& message,
                                          google::protobuf::Message& reply, const char* requester)
{
    DravikRequest header;
    header.requestCode = code;
    header.clientPlatform = clientPlatformTypeFromSystemVersion();
    header.param4 = static_cast<quint32>(static_cast<quint64>(userId_) & 0xffffffffu);
    ReplyDevice device = sendRequest(header, message, requester);
    if (!device)
        return false;
    return readGpbReply(device, reply, code, [&] { return sendRequest(header, message, requester); });
}

bool ServerConnection::performRequest(const DravikRequest& header, google::protobuf::Message& reply,
                                      const char* requester)
{
    ReplyDevice device = sendRequest(header, requester, QByteArray());
    if (!device)
        return false;
    return readGpbReply(device, reply, header.requestCode,
                        [&] { return sendRequest(header, requester, QByteArray()); });
}

bool ServerConnection::readGpbReply(ReplyDevice& device, google::protobuf::Message& reply, quint32 code,
                                    const std::function<ReplyDevice()>& resend)
{
    if (lastReplyOverBus_) {
        // A bus reply that does not read as the server's is no answer: the same request goes
        // over the direct connection, as after "no responders".
        const GPBUtilities::ReadStatus status =
            GPBUtilities::readMessageFromDevice(device.get(), reply, false, 0, GPBUtilities::kNoMaxSize);
        if (status == GPBUtilities::MessageRead) {
            contacted();
            return true;
        }
        LOG_INFO("ServerConnection::sendRequest could not read the bus reply to request of type %1 (status %2).. "
                 "Continuing with direct connections.",
                 codeText(code), static_cast<int>(status));
        device.reset();
        busSkipped_ = true;
        ClearOnExit clearSkip{busSkipped_};
        device = resend();
        if (!device)
            return false;
    }
    return readResponse(device.get(), reply);
}

// ---- reading ----

void ServerConnection::contacted()
{
    Q_EMIT serverContacted();
    exchangeWentThrough();
}

void ServerConnection::exchangeWentThrough()
{
    if (!lostUntilExchange_ || loggingOn_)
        return;
    lostUntilExchange_ = false;
    Q_EMIT connectionBack();
}

bool ServerConnection::readResponse(QIODevice* device, google::protobuf::Message& message)
{
    const GPBUtilities::ReadStatus status =
        GPBUtilities::readMessageFromDevice(device, message, true, kReplyWaitMs, GPBUtilities::kNoMaxSize);
    if (status == GPBUtilities::MessageRead) {
        contacted();
        return true;
    }
    // A request cut by the daemon's own stop is no failure anyone must act on.
    if (isShutdownRequested())
        LOG_INFO("[%1] The request was cut short: the daemon is stopping (status = %2)", "readResponse",
                 static_cast<int>(status));
    else
        LOG_FATAL("[%1] Couldn't read gpb response from server, status = %2", "readResponse", static_cast<int>(status));
    return false;
}

bool ServerConnection::readResponse(QIODevice* device, char* buffer, int& length)
{
    qint64 got = -1;
    if (auto* socket = qobject_cast<HX::SslSocket*>(device))
        got = socket->readRawData(buffer, length);
    else if (device)
        got = device->read(buffer, length);
    if (got == length) {
        contacted();
        return true;
    }
    LOG_INFO("[%1] reading response. nBytesRead (%2) incorrect (%3 expected).", "readResponse",
             static_cast<long long>(got), length);
    length = static_cast<int>(got);
    return false;
}

bool ServerConnection::readResponse(QIODevice* device, serverReply& reply)
{
    int length = serverReply::kSize;
    if (!readResponse(device, reinterpret_cast<char*>(reply.words), length))
        return false;
    reply.ntoh();
    return true;
}

bool ServerConnection::readResponse(QIODevice* device, QByteArray& bytes, int size)
{
    bytes.resize(std::max(size, 0));
    int length = static_cast<int>(bytes.size());
    const bool ok = readResponse(device, bytes.data(), length);
    if (!ok)
        bytes.resize(std::max(length, 0));
    return ok;
}

bool ServerConnection::readResponse(QIODevice* device, DravikReply& reply)
{
    if (!device)
        return false;
    QDataStream stream(device);
    stream.setVersion(QDataStream::Qt_4_0);
    stream.setByteOrder(QDataStream::BigEndian);
    const int read = reply.fromStream(stream);
    if (read == reply.wireSize()) {
        exchangeWentThrough();
        return true;
    }
    // Our own stop, or a peer that ended the connection midway: the caller retries or leaves
    // the relay, and says so. Neither is a failure someone must act on.
    const auto* socket = qobject_cast<const HX::SslSocket*>(device);
    if (isShutdownRequested())
        LOG_INFO("[%1] The reply was cut short: the daemon is stopping", "readResponse");
    else if (socket && socket->state() != QAbstractSocket::ConnectedState)
        LOG_WARN("[%1] The reply was cut short: %2 ended the connection before the reply's header was whole (%3)",
                 "readResponse", socket->hostName(), socket->errorString());
    else
        LOG_FATAL("[%1] Failed to read DravikReply. Received size doesn't match expected size.", "readResponse");
    return false;
}

// ---- QA mocks ----

void ServerConnection::addQAMock(ServerRequestAbstractMock* mock)
{
    if (!qaMode_) {
        qDebug() << "**** QA MODE ENABLED IN ServerConnection ****";
        qaMode_ = true;
    }
    qaMocks_.insert(mock);
}

void ServerConnection::removeQAMock(ServerRequestAbstractMock* mock)
{
    qaMocks_.remove(mock);
}

} // namespace HX
