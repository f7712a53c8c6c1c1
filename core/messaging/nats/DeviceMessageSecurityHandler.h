#pragma once
// The device's payload protection for bus requests and replies. The device and the server
// agree on one AES-256-GCM key by ECDH between the device's private key (from the messaging
// configuration) and the server's request/reply public key (in the server's key-value
// bucket). Until a key exists, requests are signed instead of encrypted.
//
// Owned by the controller (which must outlive nothing of it). The four protection
// operations may run on any thread at once (shared lock); the key update takes the lock
// exclusively and runs on the main thread or on the key reader's watch thread, so it never
// waits for the controller's recursive lock.

#include "core/foundation/RepeatedLines.h"
#include "core/messaging/ClientMessageSecurityHandlerBase.h"
#include "core/messaging/KeyValueReaderBase.h"
#include "core/messaging/nats/ReplayGuard.h"
#include "core/transport/PrivateKeySigner.h"

#include <QObject>

#include <memory>
#include <optional>
#include <shared_mutex>

class Security;

namespace msg::nats {

class MessagingController;

class DeviceMessageSecurityHandler : public QObject, public ClientMessageSecurityHandlerBase {
public:
    DeviceMessageSecurityHandler(MessagingController* controller, const Security& security);
    ~DeviceMessageSecurityHandler() override;

    std::pair<Message, QByteArray> encryptRequest(const Message& request) const override;
    Message decryptRequest(const Message& request) const override;
    Message encryptReply(const Message& request, const QByteArray& payload) const override;
    Message decryptReply(const Message& reply, const QByteArray& replyIV) const override;
    RequestCheck awaitRecorded(const Message& request, QString* why) const override;

    // Called when the server reports the device certificate revoked; nothing here.
    virtual void onRevokedCertificate() const;

    // Recomputes signer, certificate serial and AES key.
    void updateEncryption();

    // Where the IVs of obeyed requests are kept across restarts (memory only until set).
    void keepSeenRequestsIn(const QString& folder);
    ReplayGuard& replayGuard() { return m_seen; }

    // For tests and diagnostics.
    bool hasKey() const;
    qint64 certificateSerial() const;

private:
    MessagingController* m_controller;
    std::unique_ptr<KeyValueReaderBase> m_reader;
    mutable std::shared_mutex m_lock;
    QByteArray m_aesKey;
    std::optional<PrivateKeySigner> m_signer;
    qint64 m_serial = 0;
    // The IVs of the requests obeyed under the current key: a captured request must not run
    // again, and the requester chooses the IV of a reply, so a repeated one would reuse a GCM
    // nonce.
    mutable ReplayGuard m_seen;
    // The failures of the key update, which every change of the key and every connection
    // retries: once per cause, then summed. Used under m_lock held exclusively.
    RepeatedLines m_updateFailures{QStringLiteral("DeviceMessageSecurityHandler")};
};

} // namespace msg::nats
