#include "core/messaging/nats/DeviceMessageSecurityHandler.h"

#include "core/foundation/Logger.h"
#include "core/messaging/MessagingNames.h"
#include "core/messaging/nats/MessagingController.h"
#include "core/transport/CertificateFunctions.h"
#include "core/transport/KeyAgreement.h"
#include "core/transport/NatsPayloadCipher.h"
#include "core/transport/Security.h"

#include <QSslCertificate>
#include <QSslKey>

#include <mutex>
#include <stdexcept>

namespace msg::nats {

namespace {

// The header's value; nullopt when the message has none (or there is no native message).
std::optional<QByteArray> header(const Message& message, const char* name)
{
    auto* native = static_cast<natsMsg*>(message.nativeHandle().get());
    const char* value = nullptr;
    if (!native || natsMsgHeader_Get(native, name, &value) != NATS_OK || !value)
        return std::nullopt;
    return QByteArray(value);
}

// Lenient, as the peers write it: characters outside the alphabet are skipped.
QByteArray fromBase64(const QByteArray& text)
{
    return QByteArray::fromBase64(text);
}

std::shared_ptr<void> newNativeMessage(const QByteArray& subject, const QByteArray& payload)
{
    natsMsg* created = nullptr;
    const natsStatus s = natsMsg_Create(&created, subject.constData(), nullptr, payload.constData(), int(payload.size()));
    if (s != NATS_OK)
        throw std::logic_error(natsStatus_GetText(s));
    return MessagingController::ownNatsMessage(created);
}

void setHeader(const std::shared_ptr<void>& native, const char* name, const QByteArray& value)
{
    natsMsgHeader_Set(static_cast<natsMsg*>(native.get()), name, value.constData());
}

} // namespace

DeviceMessageSecurityHandler::DeviceMessageSecurityHandler(MessagingController* controller, const Security& security)
    : m_controller(controller)
{
    connect(&security, &Security::onMessagingConfigurationChanged, this, &DeviceMessageSecurityHandler::updateEncryption);
    // The identity's signal reaches this handler before the controller has the new
    // configuration, and the key watch stays silent while the server holds no key: without
    // this a first configuration would never give a signer.
    connect(controller, &MessagingController::connected, this, &DeviceMessageSecurityHandler::updateEncryption);
    try {
        m_reader = controller->createKeyValueReader(msg::kServerBucketName);
        m_reader->watchKey(msg::kServerRequestReplyPublicKey,
                           [this](const QByteArray&, const QByteArray&) { updateEncryption(); });
    } catch (const std::exception& e) {
        LOG_FATAL("DeviceMessageSecurityHandler failed to create the value reader: %1", e.what());
    }
    updateEncryption();
}

DeviceMessageSecurityHandler::~DeviceMessageSecurityHandler()
{
    // First: stops the watch and joins its thread, so no update runs during the rest.
    m_reader.reset();
}

void DeviceMessageSecurityHandler::onRevokedCertificate() const
{
}

void DeviceMessageSecurityHandler::keepSeenRequestsIn(const QString& folder)
{
    m_seen.setFolder(folder);
}

bool DeviceMessageSecurityHandler::hasKey() const
{
    std::shared_lock lock(m_lock);
    return !m_aesKey.isEmpty();
}

qint64 DeviceMessageSecurityHandler::certificateSerial() const
{
    std::shared_lock lock(m_lock);
    return m_serial;
}

void DeviceMessageSecurityHandler::updateEncryption()
{
    // Copied under the controller's small configuration lock, never its recursive lock: this
    // may run on a watch thread that the controller joins while holding that lock.
    const gpb_server::NatsConfiguration configuration = m_controller->configuration();
    const QByteArray privateKeyPem = QByteArray::fromStdString(configuration.client_private_key());
    const QByteArray certificatePem = QByteArray::fromStdString(configuration.client_certificate());

    std::unique_lock lock(m_lock);
    try {
        std::optional<PrivateKeySigner> signer;
        qint64 serial = m_serial;
        if (!privateKeyPem.isEmpty()) {
            signer.emplace(privateKeyPem);
            serial = HX::serialFromCertificate(QSslCertificate(certificatePem, QSsl::Pem));
        }
        // Signer and serial change together with the key: a new serial beside the old key
        // would name a certificate whose key never made it. Only while no key exists (signing
        // mode) do they change alone.
        auto commitIdentity = [&] {
            if (!signer)
                return;
            m_signer = std::move(signer);
            if (serial != m_serial) {
                m_serial = serial;
                LOG_INFO("DeviceMessageSecurityHandler::updateEncryption setup encryption with cert %1", m_serial);
            }
        };
        if (m_aesKey.isEmpty())
            commitIdentity();
        if (!m_controller->isUp() || !m_reader)
            return;
        const KeyValueResult serverKey = m_reader->readKey(msg::kServerRequestReplyPublicKey);
        const QSslKey peer(serverKey.value, QSsl::Ec, QSsl::Pem, QSsl::PublicKey);
        const QSslKey own(privateKeyPem, QSsl::Ec, QSsl::Pem, QSsl::PrivateKey);
        const QByteArray secret = HX::deriveSharedSecret(own, peer);
        commitIdentity();
        if (secret != m_aesKey) {
            m_aesKey = secret;
            m_seen.setKey(m_aesKey);
            LOG_INFO("DeviceMessageSecurityHandler successfully generated an AES KEY (%1 bits) for request/reply.",
                     int(m_aesKey.size() * 8));
        }
    } catch (const KeyValueNotBound& e) {
        // The connection is up and the reader binds to it next: its watch then delivers the key
        // and runs this again.
        LOG_DEBUG("DeviceMessageSecurityHandler::updateAESKey waits for the key-value store: %1", e.what());
    } catch (const std::logic_error& e) {
        // The previous key stays in force and the next change or connection tries again.
        m_updateFailures.say(LogLevel::WARN, QString::fromUtf8(e.what()),
                             qstr("DeviceMessageSecurityHandler::updateAESKey error: %1", e.what()));
    }
}

std::pair<Message, QByteArray> DeviceMessageSecurityHandler::encryptRequest(const Message& request) const
{
    std::shared_lock lock(m_lock);
    std::shared_ptr<void> native;
    QByteArray payload;
    QByteArray replyIV;
    if (!m_aesKey.isEmpty()) {
        const QByteArray requestIV = generateRandomIV();
        replyIV = generateRandomIV();
        auto [ciphertext, tag] = encryptForNATS(request.payload(), m_aesKey, requestIV);
        payload = ciphertext;
        native = newNativeMessage(request.subject(), payload);
        setHeader(native, "Request-IV", requestIV.toBase64());
        setHeader(native, "Reply-IV", replyIV.toBase64());
        setHeader(native, "Auth-Tag", tag.toBase64());
    } else {
        LOG_INFO("DeviceMessageSecurityHandler: no key-value reader for encryption, fallback to signature mode.");
        native = request.nativeHandle() ? request.nativeHandle()
                                        : std::static_pointer_cast<void>(MessagingController::toNatsMessage(request));
        if (!m_signer)
            throw std::logic_error("DeviceMessageSecurityHandler::prepareClientRequest: signer is not initialized.");
        payload = request.payload();
        setHeader(native, "Signature", m_signer->sign(payload).toBase64());
    }
    setHeader(native, "Origin-SerialNumber", QByteArray::number(m_serial));
    return {Message(request.subject(), payload, native, ucgid_t()), replyIV};
}

Message DeviceMessageSecurityHandler::decryptRequest(const Message& request) const
{
    const std::optional<QByteArray> iv = header(request, "Request-IV");
    const std::optional<QByteArray> tag = header(request, "Auth-Tag");
    if (!iv || !tag)
        throw std::logic_error("decryptRequest failed because Request-IV or the auth tag is missing from the request");
    // Checked before anything runs: a request that could not be answered must not be obeyed.
    const std::optional<QByteArray> replyIVText = header(request, "Reply-IV");
    const QByteArray replyIV = replyIVText ? fromBase64(*replyIVText) : QByteArray();
    if (replyIV.size() != ReplayGuard::kIvSize)
        throw std::logic_error(
            qstr("decryptRequest refused a request whose Reply-IV is missing or not %1 bytes long (%2 "
                 "bytes)",
                 ReplayGuard::kIvSize, replyIV.size())
                .toStdString());
    const QByteArray requestIV = fromBase64(*iv);
    // Decrypted and recorded under one key: a change of key comes before (the request fails
    // to decrypt) or after (it fails the ticket), never between.
    std::shared_lock lock(m_lock);
    const QByteArray plain = decryptForNATS(request.payload(), m_aesKey, requestIV, fromBase64(*tag));
    // Only now, with the tag verified: the bytes are the server's own, so a request seen
    // before is a replay, and forgeries never fill the record. The record becomes durable
    // before the command runs (awaitRecorded), in a group with the others queued meanwhile.
    const std::shared_ptr<void> original = request.nativeHandle();
    QString why;
    ReplayGuard::TicketPtr ticket = m_seen.enqueue(requestIV, replyIV, original.get(), &why);
    if (!ticket)
        throw std::logic_error(qstr("decryptRequest refused the request: %1", why).toStdString());
    // The message carries its wait for a reply: when the last copy goes, answered or not, so
    // does the wait.
    std::weak_ptr<ReplayGuard::WaitingReplies> waiting = m_seen.waitingReplies();
    std::shared_ptr<void> carried(original.get(), [original, waiting, ticket](void*) mutable {
        if (const auto replies = waiting.lock())
            replies->release(ticket);
    });
    return Message(request.subject(), plain, std::move(carried), ucgid_t());
}

RequestCheck DeviceMessageSecurityHandler::awaitRecorded(const Message& request, QString* why) const
{
    const std::optional<QByteArray> replyIVText = header(request, "Reply-IV");
    const ReplayGuard::TicketPtr ticket =
        replyIVText ? m_seen.waiting(fromBase64(*replyIVText), request.nativeHandle().get()) : nullptr;
    if (!ticket) {
        if (why)
            *why = QStringLiteral("it did not come protected");
        return RequestCheck::NotChecked;
    }
    return m_seen.waitRecorded(ticket, why) ? RequestCheck::Recorded : RequestCheck::NotKept;
}

Message DeviceMessageSecurityHandler::encryptReply(const Message& request, const QByteArray& payload) const
{
    const std::optional<QByteArray> replyIVText = header(request, "Reply-IV");
    if (!replyIVText)
        throw std::logic_error("encryptReply failed because Reply-IV is missing from the request");
    auto* requestNative = static_cast<natsMsg*>(request.nativeHandle().get());
    const QByteArray replySubject(requestNative && natsMsg_GetReply(requestNative) ? natsMsg_GetReply(requestNative) : "");
    const QByteArray replyIV = fromBase64(*replyIVText);
    // The requester chooses this IV; GCM must never see one twice under a key. Each checked
    // request gives its reply IV once, and only once its record is durable. The key cannot
    // change from the check to the encryption: a reply goes under the key its request came
    // with, or is refused (a change of key fails the requests still to be answered).
    std::shared_lock lock(m_lock);
    QString why;
    if (!m_seen.takeReplyIV(replyIV, &why))
        throw std::logic_error(qstr("encryptReply refused the reply: %1", why).toStdString());
    auto [ciphertext, tag] = encryptForNATS(payload, m_aesKey, replyIV);
    std::shared_ptr<void> native = newNativeMessage(replySubject, ciphertext);
    setHeader(native, "Auth-Tag", tag.toBase64());
    return Message(replySubject, ciphertext, native, ucgid_t());
}

Message DeviceMessageSecurityHandler::decryptReply(const Message& reply, const QByteArray& replyIV) const
{
    if (const std::optional<QByteArray> status = header(reply, "Error-Status")) {
        bool ok = false;
        const int code = status->toInt(&ok, 10);
        if (ok && code == 1) {
            onRevokedCertificate();
            throw std::logic_error("[NATS] decryptReply: The client certificate is revoked. Sending a new CSR...");
        }
        throw std::logic_error(qstr("unknown error reported by the server: %1", *status).toStdString());
    }
    if (replyIV.isEmpty())
        return reply;
    std::shared_lock lock(m_lock);
    const std::optional<QByteArray> tag = header(reply, "Auth-Tag");
    if (!tag)
        throw std::logic_error("decryptReply failed because no auth tag was set");
    const QByteArray plain = decryptForNATS(reply.payload(), m_aesKey, replyIV, fromBase64(*tag));
    return Message(reply.subject(), plain, reply.nativeHandle(), ucgid_t());
}

} // namespace msg::nats
