#pragma once
// Payload protection of the device's requests and replies. Every operation throws
// std::logic_error on failure and may be called from any thread at once.

#include "core/messaging/Message.h"

#include <QByteArray>
#include <QString>

#include <utility>

namespace msg {

// What became of the replay check of a request delivered on a protected subject.
enum class RequestCheck {
    Recorded, // checked and durably recorded: its command may run
    NotChecked, // it was never decrypted and checked (it did not come protected)
    NotKept, // checked, but its record cannot be kept: its command must not run
};

class ClientMessageSecurityHandlerBase {
public:
    virtual ~ClientMessageSecurityHandlerBase() = default;
    // The message to send (its native handle carries the headers) and the reply IV to keep
    // for its reply; the IV is empty when the request was signed instead of encrypted.
    virtual std::pair<Message, QByteArray> encryptRequest(const Message& request) const = 0;
    virtual Message decryptRequest(const Message& request) const = 0;
    // The reply to send for `request`, addressed to its reply subject.
    virtual Message encryptReply(const Message& request, const QByteArray& payload) const = 0;
    virtual Message decryptReply(const Message& reply, const QByteArray& replyIV) const = 0;
    // For a request that decryptRequest gave: waits until its record is durable. A handler
    // that keeps no record knows no checked request.
    virtual RequestCheck awaitRecorded(const Message& request, QString* why) const
    {
        (void)request;
        if (why)
            *why = QStringLiteral("no request is checked here");
        return RequestCheck::NotChecked;
    }
};

} // namespace msg
