#pragma once
// The one interface through which daemon code talks over the message bus. Users hold a
// non-owning pointer; the process has one implementation, made once at start-up.
//
// Threads: callable from any thread. Deliveries come from the bus library's threads and
// reach receivers only through queued connections (see subscribe).
//
// Failures of sending are exceptions: std::logic_error for request, reply and protection
// errors; key-value access as KeyValueReaderBase/KeyValueWriterBase say. Publishing,
// subscribing and connecting never throw; they log and retry.

#include "core/messaging/ClientMessageSecurityHandlerBase.h"
#include "core/messaging/KeyValueReaderBase.h"
#include "core/messaging/KeyValueWriterBase.h"
#include "core/messaging/Message.h"
#include "core/messaging/Subscription.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace msg {

using Headers = std::unordered_map<std::string, std::string>;

// The calls into a controller from threads that may outlive it (a command handler still running
// as the daemon stops). A user takes the gate while the controller lives and holds a Use for each
// call: the controller's end waits for the calls under way and refuses every later one.
class ControllerUses {
public:
    class Use {
    public:
        explicit Use(ControllerUses& uses);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        // False once the controller is going: nothing may call it.
        explicit operator bool() const { return m_held; }

    private:
        ControllerUses& m_uses;
        bool m_held = false;
    };

    // Refuses later uses and waits for those under way. Idempotent.
    void end();

private:
    std::mutex m_lock;
    std::condition_variable m_idle;
    int m_inUse = 0;
    bool m_ended = false;
};

class MessagingControllerBase : public QObject {
    Q_OBJECT

public:
    // Registers msg::Message as the meta type "Message" too.
    explicit MessagingControllerBase(QObject* parent = nullptr);
    ~MessagingControllerBase() override;

    // For a user on a thread that may outlive the controller: taken while the controller lives,
    // and held (with a ControllerUses::Use) around each call.
    std::shared_ptr<ControllerUses> uses() const { return m_uses; }

    // Sends a protected request and blocks until the plain reply arrives. A time-out is tried
    // once more while the connection lives, so this can block for twice `timeout` plus a
    // liveness check of up to 3 s.
    virtual Message request(const Message& request, const std::chrono::milliseconds& timeout,
                            const Headers& headers) = 0;
    // Answers a request that the controller delivered, protected.
    virtual void reply(const Message& request, const QByteArray& payload, const Headers& headers) = 0;
    // Like reply, with the code and description in the error headers.
    virtual void replyError(const Message& request, int code, const std::string& description,
                            const QByteArray& payload, const Headers& headers) = 0;
    // The local address of the current connection; empty without one.
    virtual std::string localIP() const = 0;
    virtual bool isUp() const = 0;
    // `callback` runs in the thread of `context` on every status change, until `context` goes.
    virtual void registerStatusChanged(QObject* context, std::function<void()> callback) = 0;
    // The configured URL the connection is attached to; empty when not connected.
    virtual std::string currentMessagingUpstream() const = 0;
    // Sends once, unprotected, retrying a failed send up to twice 3 s apart.
    virtual void publish(const Message& message) = 0;
    virtual std::unique_ptr<KeyValueReaderBase> createKeyValueReader(const QString& bucket) const = 0;
    virtual std::unique_ptr<KeyValueWriterBase> createKeyValueWriter(const QString& bucket) const = 0;
    // Later incoming messages whose subject matches the regular expression are decrypted
    // before delivery. The base does nothing.
    virtual void addEncryptedSubject(const QByteArray& subjectPattern);
    // For a command whose payload must come protected, before it runs: Recorded once the
    // request was decrypted, checked against replays and durably recorded. Otherwise the
    // command must not run; the controller has then answered a request that expects a reply
    // with its no-responder reply. The base protects nothing.
    virtual RequestCheck awaitRequestRecorded(const Message& request, QString* why);
    // Registers the subscription and subscribes it on the bus now or after the next
    // connection. Never throws.
    virtual void subscribeTo(Subscription* subscription) = 0;

    // Stream messages: what a stream delivers stays the stream's until its receiver says it
    // keeps it. The receiver acknowledges each once it holds it durably (or has no use for it);
    // what it does not acknowledge within acknowledgementWait() the stream delivers again, to
    // this run or a later one. Safe from any thread, also after the connection that delivered
    // them changed or ended (the acknowledgement then is lost and the stream delivers again).
    // The base keeps no stream.
    virtual void acknowledge(const std::vector<Message>& messages);
    virtual std::chrono::milliseconds acknowledgementWait() const;

    // Subscribes a member function of `receiver` (taking `const msg::Message&` or nothing).
    // The subscription becomes a child of `receiver`, in its thread; messages arrive queued.
    template <typename Receiver, typename Slot>
    Subscription* subscribe(Subscription::Configuration configuration, Receiver* receiver, Slot slot)
    {
        auto* subscription = new Subscription(std::move(configuration));
        QObject::connect(subscription, &Subscription::messageReceived, receiver, slot, Qt::AutoConnection);
        subscribeTo(subscription);
        subscription->moveToThread(receiver->thread());
        subscription->setParent(receiver);
        return subscription;
    }

    template <typename Receiver, typename Slot>
    Subscription* subscribe(const QByteArray& subject, Receiver* receiver, Slot slot)
    {
        return subscribe(Subscription::Configuration{QByteArray(), QByteArray(), subject}, receiver, slot);
    }

    template <typename Receiver, typename Slot>
    Subscription* subscribeToStream(const QByteArray& stream, Receiver* receiver, Slot slot,
                                    const QByteArray& consumer)
    {
        return subscribe(Subscription::Configuration{stream, consumer, QByteArray()}, receiver, slot);
    }

protected:
    // An implementation calls this first in its destructor, before it frees what calls reach.
    void endUses() { m_uses->end(); }

private:
    std::shared_ptr<ControllerUses> m_uses = std::make_shared<ControllerUses>();
};

} // namespace msg
