#pragma once
// A messaging controller that records what daemon code asks of it: subscriptions (with the
// order of subscribing and unsubscribing), encrypted-subject marks, replies and error replies.
// Sends nothing. A reply can be made to fail, as when the connection dropped.

#include "core/messaging/MessagingControllerBase.h"

#include <QObject>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace hxtest {

class RecordingMessagingController : public msg::MessagingControllerBase {
public:
    struct Reply {
        QByteArray subject;
        QByteArray payload;
        int code = 0; // 0: a plain reply
        std::string description;
    };

    std::vector<msg::Subscription*> live;
    // "sub:<subject or consumer>" and "unsub:<...>" in the order they happened.
    QStringList events;
    std::vector<QByteArray> encrypted;
    std::vector<Reply> replies;
    bool failReplies = false;
    // What the bus says of every protected command's check (as if it came protected).
    msg::RequestCheck check = msg::RequestCheck::Recorded;
    int checks = 0;

    msg::Message request(const msg::Message&, const std::chrono::milliseconds&, const msg::Headers&) override
    {
        throw std::logic_error("no bus");
    }
    void reply(const msg::Message& request, const QByteArray& payload, const msg::Headers&) override
    {
        if (failReplies)
            throw std::logic_error("connection lost");
        replies.push_back({request.subject(), payload, 0, {}});
    }
    void replyError(const msg::Message& request, int code, const std::string& description, const QByteArray& payload,
                    const msg::Headers&) override
    {
        if (failReplies)
            throw std::logic_error("connection lost");
        replies.push_back({request.subject(), payload, code, description});
    }
    std::string localIP() const override { return {}; }
    bool isUp() const override { return true; }
    void registerStatusChanged(QObject*, std::function<void()>) override {}
    std::string currentMessagingUpstream() const override { return {}; }
    void publish(const msg::Message&) override {}
    std::unique_ptr<msg::KeyValueReaderBase> createKeyValueReader(const QString&) const override { return {}; }
    std::unique_ptr<msg::KeyValueWriterBase> createKeyValueWriter(const QString&) const override { return {}; }
    void addEncryptedSubject(const QByteArray& pattern) override { encrypted.push_back(pattern); }
    msg::RequestCheck awaitRequestRecorded(const msg::Message&, QString* why) override
    {
        ++checks;
        if (why && check != msg::RequestCheck::Recorded)
            *why = QStringLiteral("not checked by the recording bus");
        return check;
    }
    void subscribeTo(msg::Subscription* subscription) override
    {
        const auto& c = subscription->configuration();
        const QString name = QString::fromUtf8(c.stream.isEmpty() ? c.subject : c.stream + "/" + c.consumer);
        events << QStringLiteral("sub:") + name;
        live.push_back(subscription);
        QObject::connect(subscription, &QObject::destroyed, this, [this, subscription, name] {
            events << QStringLiteral("unsub:") + name;
            std::erase(live, subscription);
        });
    }

    // The live subscription on `subject` (plain) or with `consumer` (stream); null when none.
    msg::Subscription* find(const QByteArray& subjectOrConsumer) const
    {
        for (msg::Subscription* s : live) {
            if (s->configuration().subject == subjectOrConsumer || s->configuration().consumer == subjectOrConsumer)
                return s;
        }
        return nullptr;
    }
};

} // namespace hxtest
