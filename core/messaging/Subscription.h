#pragma once
// One subscription of the messaging layer: what to subscribe to, and the signal that carries
// every delivered message (already decrypted) to its receiver.
//
// Ownership: made by MessagingControllerBase::subscribe, a QObject child of its receiver and
// living in the receiver's thread. Deleting it unsubscribes it; the controller only keeps a
// non-owning pointer and learns of the deletion through QObject::destroyed.

#include "core/messaging/Message.h"

#include <QByteArray>
#include <QObject>

namespace msg {

class Subscription : public QObject {
    Q_OBJECT

public:
    struct Configuration {
        // JetStream stream; empty: a plain subscription to `subject`.
        QByteArray stream;
        // Durable consumer of the stream; empty: the bus library makes one of its own.
        QByteArray consumer;
        // Subject or pattern; with a stream, empty means every subject of the stream.
        QByteArray subject;

        bool operator==(const Configuration&) const = default;
    };

    explicit Subscription(Configuration configuration, QObject* parent = nullptr);

    const Configuration& configuration() const { return m_configuration; }

Q_SIGNALS:
    // Emitted on the bus library's delivery thread; receivers get it queued.
    void messageReceived(const msg::Message& message);

private:
    Configuration m_configuration;
};

} // namespace msg
